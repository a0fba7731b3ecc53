/*
 * Turns a seed text into a repeatable signed number. The text is first converted to UTF-16 units,
 * which seedHash then mixes in pairs, so the same text gives the same result on every run.
 */
#include "flow/SeedHash.h"

#include <vector>

namespace cf {
namespace {

// UTF-8 to UTF-16 code units; a malformed byte becomes U+FFFD, as text fields do.
std::vector<uint16_t> utf16(std::string_view s) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) cp = b;
        else if ((b >> 5) == 0x6) len = 2, cp = b & 0x1F;
        else if ((b >> 4) == 0xE) len = 3, cp = b & 0x0F;
        else if ((b >> 3) == 0x1E) len = 4, cp = b & 0x07;
        else len = 0;
        // A bad lead byte or a sequence cut off by the end costs one byte, and decoding resumes at
        // the next.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        for (size_t k = 1; k < len; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + k]);
            if ((cont >> 6) != 0x2) {
                cp = 0xFFFD;
                // Resumes at the offending byte: E2 41 gives U+FFFD and then "A".
                len = k;
                break;
            }
            cp = (cp << 6) | (cont & 0x3F);
        }
        i += len;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // Splits into a surrogate pair: U+1F600 becomes D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
    }
    return out;
}

} // namespace

int32_t seedHash(std::string_view text) {
    uint32_t a = 5381, b = 5381;
    const std::vector<uint16_t> units = utf16(text);
    for (size_t i = 0; i < units.size(); i += 2) {
        // A zero unit ends the text.
        if (units[i] == 0) break;
        // Multiplies by 33, wrapping as unsigned: "a" takes 5381 to 177573, then 177604 after the
        // XOR.
        a = ((a << 5) + a) ^ units[i];
        if (i + 1 >= units.size() || units[i + 1] == 0) break;
        b = ((b << 5) + b) ^ units[i + 1];
    }
    return static_cast<int32_t>(a + b * 1566083941u);
}

} // namespace cf
