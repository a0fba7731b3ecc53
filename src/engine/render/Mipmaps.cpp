/*
 * Halves an RGBA byte image to make the next smaller mipmap level. Colour bytes of an sRGB image
 * go through a 256-entry table to light, are averaged there and come back through a second table,
 * while alpha and other data are averaged as bytes. Both tables are function-local statics, filled
 * on first use and shared by later calls.
 */
#include "engine/render/Mipmaps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cf {
namespace {

float decode(int c) {
    const float v = c / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

std::uint8_t encode(float linear) {
    const float v = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0f), 0L, 255L));
}

// Light per sRGB byte, and back through a fine table: a pow per texel would cost more than
// the mipmaps save.
const std::array<float, 256>& decodeTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = decode(c);
        return t;
    }();
    return table;
}
// Fine enough for the darks, where the curve is steepest: one step there is 12.92 * 255 / 4096,
// about 0.8 of a byte, so no byte value is skipped. The extra entry makes light 1.0, index 4096,
// valid.
constexpr int encodeSteps = 4096;
const std::array<std::uint8_t, encodeSteps + 1>& encodeTable() {
    static const std::array<std::uint8_t, encodeSteps + 1> table = [] {
        std::array<std::uint8_t, encodeSteps + 1> t{};
        for (int i = 0; i <= encodeSteps; ++i) t[static_cast<size_t>(i)] = encode(float(i) / encodeSteps);
        return t;
    }();
    return table;
}

} // namespace

TextureImage nextMipLevel(const TextureImage& image, bool srgb) {
    TextureImage out;
    out.width = std::max(1, image.width / 2);
    out.height = std::max(1, image.height / 2);
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    const auto& toLight = decodeTable();
    const auto& toByte = encodeTable();
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // The clamp serves a side of 1, where both samples fall on texel 0. A longer odd side
            // loses its last column or row: width 5 gives 2 texels, read from columns 0..3.
            const int x0 = std::min(2 * x, image.width - 1), x1 = std::min(2 * x + 1, image.width - 1);
            const int y0 = std::min(2 * y, image.height - 1), y1 = std::min(2 * y + 1, image.height - 1);
            auto at = [&](int px, int py, int c) { return image.rgba[(size_t(py) * size_t(image.width) + size_t(px)) * 4 + size_t(c)]; };
            for (int c = 0; c < 4; ++c) {
                const size_t to = (size_t(y) * size_t(out.width) + size_t(x)) * 4 + size_t(c);
                if (srgb && c < 3) {
                    // Two black and two white texels give light 0.5, index 2048 and byte 188,
                    // where a mean of the bytes would give 128.
                    const float light = (toLight[at(x0, y0, c)] + toLight[at(x1, y0, c)] + toLight[at(x0, y1, c)] + toLight[at(x1, y1, c)]) / 4;
                    out.rgba[to] = toByte[static_cast<size_t>(std::lround(light * encodeSteps))];
                } else {
                    // Adding 2 rounds to nearest: a sum of 6 gives 2, not 1.
                    out.rgba[to] = static_cast<std::uint8_t>((at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) / 4);
                }
            }
        }
    return out;
}

} // namespace cf
