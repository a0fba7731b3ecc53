/*
 * Finds the fewest digits that bring a float back unchanged by printing and reading it again, then
 * picks plain or scientific notation from the decimal exponent of that text.
 */
#include "common/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cf {

std::string floatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    const double v = value;
    char buffer[64];
    // The fewest significant digits that read back as the same float.
    int digits = 1;
    for (; digits < 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, v);
        if (std::strtof(buffer, nullptr) == value) break;
    }
    // Nine digits always bring a float back, so the loop leaves that count untested.
    std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, v);
    const int exponent = std::atoi(std::strchr(buffer, 'E') + 1);
    if (exponent >= 15 || exponent < -5) {
        // Scientific, with a two-digit exponent at least: "1E+15", "1.5E-07".
        std::string mantissa(buffer, std::strchr(buffer, 'E'));
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return mantissa + tail;
    }
    // 150000 has 2 digits and exponent 5, so 0 decimals; 0.25 has 2 and -1, so 2.
    const int decimals = std::max(0, digits - 1 - exponent);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

} // namespace cf
