/*
 * Folds each piece's name and rounded position into one running hash, byte by byte, so the order
 * of the add calls matters.
 */
#include "world/LayoutDigest.h"

#include <cmath>
#include <cstdio>

namespace cf {

void LayoutDigest::mix(std::uint8_t byte) {
    hash_ ^= byte;
    hash_ *= 1099511628211ull;
}

void LayoutDigest::add(std::string_view pieceName, const vec3& position) {
    for (char c : pieceName) mix(static_cast<std::uint8_t>(c));
    mix(0); // so that "ab" + "c" differs from "a" + "bc"
    for (int axis = 0; axis < 3; ++axis) {
        const auto cm = static_cast<std::int32_t>(std::lround(position[axis] * 100.0f));
        // Unsigned bits taken low byte first give the same bytes whatever the machine's byte
        // order, for negative coordinates too.
        const auto bits = static_cast<std::uint32_t>(cm);
        for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(bits >> shift));
    }
    ++pieces_;
}

std::string LayoutDigest::text() const {
    // Sixteen digits and the terminating zero.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash_));
    return buffer;
}

} // namespace cf
