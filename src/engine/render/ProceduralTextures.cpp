/*
 * Builds 8-bit RGBA images on the CPU, pixel by pixel, from hashed value noise. Each colour
 * texture hands a function of (u, v) to generate, which picks the size, visits the pixel centres
 * and rounds the result to bytes. Normal maps take a second step: a height function is first drawn
 * as a grey image, then its slopes are turned into directions. Patterns repeat a whole number of
 * times over 0..1, so opposite edges meet. Nothing is kept between calls, so equal arguments give
 * equal images.
 */
#include "engine/render/ProceduralTextures.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace cf {

namespace {

// The clamp makes zero and negative sizes give 1, and since 8192 is itself a power of two the loop
// stops there: 300 gives 512, 10000 gives 8192.
int powerOfTwoAtLeast(int size) {
    int p = 1;
    while (p < std::clamp(size, 1, 8192))
        p *= 2;
    return p;
}

// Mixes in unsigned arithmetic, where overflow wraps by definition, so negative coordinates are
// fine. The shifts fold high bits down into the low ones, which callers mask or reduce with a
// modulo.
std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps 24 bits because a float holds every integer of that size exactly; both 0 and 1 can come
// out.
float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return static_cast<float>(hash(x, y, seed) & 0xffffffu) / static_cast<float>(0xffffff);
}

// Value noise on a lattice of `period` cells that wraps, so the result tiles over 0..1.
float tilingNoise(float u, float v, int period, std::uint32_t seed) {
    // In lattice units the whole part names the cell and the fraction the place inside it: u =
    // 0.99 with period 8 gives 7.92, so cell 7 blends towards cell 8, which wraps to 0.
    const float x = u * static_cast<float>(period);
    const float y = v * static_cast<float>(period);
    const auto x0 = static_cast<std::int32_t>(std::floor(x));
    const auto y0 = static_cast<std::int32_t>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The remainder of a negative number is negative in C++, so the period is added and the
    // remainder taken again: -1 with period 8 gives 7.
    const auto wrap = [period](std::int32_t i) { return ((i % period) + period) % period; };
    const float a = hash01(wrap(x0), wrap(y0), seed), b = hash01(wrap(x0 + 1), wrap(y0), seed);
    const float c = hash01(wrap(x0), wrap(y0 + 1), seed), d = hash01(wrap(x0 + 1), wrap(y0 + 1), seed);
    // Smoothed weights have zero slope at the lattice points; plain linear ones would leave
    // visible creases along the cell edges.
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

// Sums octaves of tilingNoise, each twice as fine and half as strong. Doubling keeps the period
// whole, so the sum still tiles. It needs at least one octave, or the final division is 0 / 0.
float fbm(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        // A seed of its own for each octave keeps them from sharing lattice values, which would
        // repeat the same pattern at several scales near the tile's origin.
        sum += amplitude * tilingNoise(u, v, period, seed + static_cast<std::uint32_t>(o) * 101u);
        total += amplitude;
        amplitude *= 0.5f;
        period *= 2;
    }
    // Brings the sum back to 0..1 for any octave count: three octaves have a total of 0.5 + 0.25 +
    // 0.125 = 0.875.
    return sum / total;
}

// Clamps before the cast, since converting a float outside the byte's range is undefined. Adding
// 0.5 rounds to nearest: 0.5 becomes 128.
std::uint8_t toByte(float value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Calls colourAt(u, v, x, y) once per pixel, row 0 at the smallest v. The two sizes are rounded up
// separately, so read the result's width and height rather than assume the ones asked for.
template <class F>
TextureImage generate(int sizeX, int sizeY, F&& colourAt) {
    TextureImage image;
    image.width = powerOfTwoAtLeast(sizeX);
    image.height = powerOfTwoAtLeast(sizeY);
    image.rgba.resize(static_cast<std::size_t>(image.width * image.height) * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Sampling at centres keeps u strictly between 0 and 1 (a width of 4 gives 0.125 to
            // 0.875), so the first and last columns are not copies of each other at the seam.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(image.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(image.height);
            const glm::vec4 c = colourAt(u, v, x, y);
            std::uint8_t* px = &image.rgba[static_cast<std::size_t>(y * image.width + x) * 4];
            px[0] = toByte(c.r);
            px[1] = toByte(c.g);
            px[2] = toByte(c.b);
            px[3] = toByte(c.a);
        }
    }
    return image;
}

// The sixth power flattens all but the peaks of the fine noise (0.5 falls to 0.016, 0.9 to 0.53),
// leaving scattered pebbles. The sum can reach 1.25; toByte cuts that off in a height image, while
// the colour mix runs a little past its light end.
float dirtHeight(float u, float v, std::uint32_t seed) {
    const float base = fbm(u, v, 8, 6, seed);
    const float pebbles = std::pow(tilingNoise(u, v, 96, seed + 7u), 6.0f);
    return base * 0.75f + pebbles * 0.5f;
}

// The weights add up to 1, so the height stays within 0..1. At 512 pixels each grain cell is two
// pixels wide.
float tarmacHeight(float u, float v, std::uint32_t seed) {
    const float grain = tilingNoise(u, v, 256, seed);
    const float patches = fbm(u, v, 4, 4, seed + 3u);
    return grain * 0.6f + patches * 0.4f;
}

// Writes the height into red, green and blue alike, so that the luminance normalMapFromHeight
// takes, whose weights add up to 1, gives the same height back, in steps of 1/255.
TextureImage heightImage(int sizePx, std::uint32_t seed, float (*height)(float, float, std::uint32_t)) {
    return generate(sizePx, sizePx, [&](float u, float v, int, int) {
        const float h = height(u, v, seed);
        return glm::vec4(h, h, h, 1.0f);
    });
}

} // namespace

// Takes the slope at each pixel from its neighbours on both sides and leans the normal away from
// the rise. An empty image gives an empty one; otherwise rgba must hold width * height * 4 bytes.
TextureImage normalMapFromHeight(const TextureImage& height, float strength) {
    TextureImage out;
    if (height.isEmpty())
        return out;
    out.width = height.width;
    out.height = height.height;
    out.rgba.resize(height.rgba.size());
    const auto at = [&](int x, int y) {
        // Neighbours lie at most one pixel outside, so adding the size once is enough. Wrapping
        // lets the normals tile along with the heights.
        x = (x + height.width) % height.width;
        y = (y + height.height) % height.height;
        const std::uint8_t* p = &height.rgba[static_cast<std::size_t>(y * height.width + x) * 4];
        return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
    };
    for (int y = 0; y < height.height; ++y) {
        for (int x = 0; x < height.width; ++x) {
            // The difference spans two pixels and is not divided by their distance, so strength
            // depends on resolution: the same relief drawn twice as large gives about half the
            // slope.
            const float dx = (at(x + 1, y) - at(x - 1, y)) * strength;
            const float dy = (at(x, y + 1) - at(x, y - 1)) * strength;
            const glm::vec3 n = glm::normalize(glm::vec3(-dx, -dy, 1.0f));
            std::uint8_t* px = &out.rgba[static_cast<std::size_t>(y * out.width + x) * 4];
            // Packs -1..1 into a byte; level ground, (0, 0, 1), becomes 128, 128, 255.
            px[0] = toByte(n.x * 0.5f + 0.5f);
            px[1] = toByte(n.y * 0.5f + 0.5f);
            px[2] = toByte(n.z * 0.5f + 0.5f);
            px[3] = 255;
        }
    }
    return out;
}

// 0 outside a tyre rut, 1 in its packed middle: two ruts a track-width apart that wander
// across the tile in a whole number of waves, so they meet themselves at the seam.
float rutAt(float u, float v, std::uint32_t seed) {
    float worn = 0.0f;
    for (std::uint32_t k = 0; k < 2; ++k) {
        const float phase = hash01(static_cast<std::int32_t>(k), 11, seed);
        const float waves = static_cast<float>(1 + k);
        // The first pass sways once around v = 0.25, the second twice around 0.75, both by 0.08.
        const float centre = 0.25f + 0.5f * static_cast<float>(k) +
                             0.08f * std::sin((u * waves + phase) * 6.2831853f);
        // Each centre line carries a pair of grooves: around 0.25 they lie at 0.18 and 0.32 before
        // the sway.
        for (const float side : {-0.07f, 0.07f}) {
            float d = std::abs(v - centre - side);
            // Measures the shorter way round the tile, so a distance of 0.9 counts as 0.1 and a
            // groove near v = 0 also wears the pixels near v = 1.
            d = std::min(d, 1.0f - d);
            // Fully worn within 0.015 of the groove's middle and untouched beyond 0.04. Taking the
            // maximum keeps the result at or below 1 where grooves meet.
            worn = std::max(worn, 1.0f - glm::smoothstep(0.015f, 0.04f, d));
        }
    }
    return worn;
}

TextureImage makeDirtTexture(int sizePx, std::uint32_t seed) {
    return generate(sizePx, sizePx, [seed](float u, float v, int, int) {
        const float h = dirtHeight(u, v, seed);
        // A slow brightness change, 0.85 to 1.15 times the colour, on a seed apart from the
        // height's so that the two do not follow each other.
        const float tint = fbm(u, v, 3, 3, seed + 50u);
        const glm::vec3 dark(0.28f, 0.19f, 0.12f), light(0.55f, 0.42f, 0.29f);
        glm::vec3 c = glm::mix(dark, light, h);
        c *= 0.85f + 0.3f * tint;
        // Packed ruts are smoother and paler, with the tread printed across them.
        const float rut = rutAt(u, v, seed);
        // 96 whole waves across the tile, so the tread lines up at the seam.
        const float tread = 0.5f + 0.5f * std::sin(u * 6.2831853f * 96.0f);
        // The rut covers at most 60 percent, so the ground's grain still shows through. It comes
        // before the damp step, which therefore darkens ruts too.
        c = glm::mix(c, glm::vec3(0.5f, 0.39f, 0.28f) * (0.9f + 0.15f * tread), rut * 0.6f);
        // Damp patches: darker and a little richer where low-frequency noise runs high.
        const float damp = glm::smoothstep(0.55f, 0.7f, fbm(u, v, 2, 3, seed + 90u));
        c = glm::mix(c, c * glm::vec3(0.55f, 0.52f, 0.5f), damp);
        return glm::vec4(c, 1.0f);
    });
}

// Uses the same height function as makeDirtTexture, so with equal seeds the bumps sit under the
// matching colours. The ruts are in the colour alone.
TextureImage makeDirtNormalMap(int sizePx, std::uint32_t seed) {
    return normalMapFromHeight(heightImage(sizePx, seed, dirtHeight), 6.0f);
}

TextureImage makeTarmacTexture(int sizePx, std::uint32_t seed) {
    return generate(sizePx, sizePx, [seed](float u, float v, int, int) {
        const float h = tarmacHeight(u, v, seed);
        // Looks up a 4096-cell grid, so at 512 pixels neighbours are 8 cells apart and each gets
        // its own draw. About 3 in 100 are lightened by 0.15, over a base grey of 0.16 to 0.30.
        const float fleck = hash01(static_cast<std::int32_t>(u * 4096.0f),
                                   static_cast<std::int32_t>(v * 4096.0f), seed) > 0.97f ? 0.15f : 0.0f;
        const float g = 0.16f + 0.14f * h + fleck;
        return glm::vec4(g, g, g * 1.03f, 1.0f);
    });
}

TextureImage makeTarmacNormalMap(int sizePx, std::uint32_t seed) {
    return normalMapFromHeight(heightImage(sizePx, seed, tarmacHeight), 3.0f);
}

TextureImage makeStandsTexture(int sizePx, std::uint32_t seed) {
    constexpr int kRows = 8;
    return generate(sizePx, sizePx, [seed](float u, float v, int, int) {
        // Eight whole rows over v. Within a row the riser ends at 0.18 and the seats run from 0.55
        // to 0.8; the rest keeps the plain concrete colour.
        const float rowPos = v * kRows;
        const float inRow = rowPos - std::floor(rowPos);
        const float grime = fbm(u, v, 4, 4, seed);
        // Each terrace: a step riser (darker), a tread, and a coloured seat strip.
        glm::vec3 c(0.62f, 0.61f, 0.58f);
        if (inRow < 0.18f)
            c = glm::vec3(0.38f, 0.37f, 0.36f);
        else if (inRow > 0.55f && inRow < 0.8f) {
            const float seatPos = u * 64.0f;
            const bool gap = seatPos - std::floor(seatPos) < 0.12f;
            c = gap ? glm::vec3(0.2f) : glm::vec3(0.12f, 0.28f, 0.6f);
        }
        c *= 0.8f + 0.3f * grime;
        return glm::vec4(c, 1.0f);
    });
}

TextureImage makePlanksTexture(int sizePx, std::uint32_t seed) {
    constexpr int kBoards = 4;
    return generate(sizePx, sizePx, [seed](float u, float v, int, int) {
        const float boardF = v * kBoards;
        const auto board = static_cast<std::int32_t>(boardF);
        const float across = boardF - std::floor(boardF); // 0..1 over the board's width
        // Each board is cut once at its own place along u, so the joints do not line up.
        const float cut = hash01(board, 7, seed);
        // The distance past the cut, wrapped to 0..1: u = 0.1 with a cut at 0.4 gives 0.7. Both
        // halves, 0..0.5 and 0.5..1, are pieces with a tint of their own.
        const float along = u - cut - std::floor(u - cut);
        const std::int32_t piece = along < 0.5f ? 0 : 1;
        const float tint = 0.82f + 0.3f * hash01(board, piece, seed);
        // Grain lines along the board, wavering with tiling noise.
        const float grain = 0.5f + 0.5f * std::sin((across * 5.0f + 2.5f * fbm(u, v, 4, 3, seed + 1u)) * 6.2831853f);
        glm::vec3 c = glm::vec3(0.86f, 0.74f, 0.58f) * tint * (0.78f + 0.35f * grain);
        const float seam = std::min(across, 1.0f - across);
        // Distance to the nearest joint, at along = 0.5 or at the wrapped ends 0 and 1. It is a
        // fraction of the tile while seam is a fraction of one board, hence the very different
        // limits below.
        const float joint = std::min(std::abs(along - 0.5f), std::min(along, 1.0f - along));
        if (seam < 0.04f || joint < 0.006f) c *= 0.45f;
        return glm::vec4(c, 1.0f);
    });
}

TextureImage makeCrowdTexture(int sizePx, std::uint32_t seed) {
    constexpr int kRows = 16;
    constexpr int kPerRow = 32;
    constexpr int kBlockSeats = 8; // a section of one colour between aisles
    constexpr int kBlockRows = 4;
    // Fans sit together in their colours; a few wear anything. Muted, so that a far stand
    // averages to its sections' colours rather than a bright blend of everything.
    static constexpr glm::vec3 kTeams[] = {{0.72f, 0.16f, 0.13f}, {0.14f, 0.27f, 0.62f}, {0.85f, 0.68f, 0.18f},
                                           {0.16f, 0.46f, 0.24f}, {0.8f, 0.8f, 0.78f},   {0.2f, 0.2f, 0.22f}};
    static constexpr glm::vec3 kAnything[] = {{0.4f, 0.35f, 0.3f}, {0.25f, 0.3f, 0.4f}, {0.55f, 0.5f, 0.45f},
                                              {0.7f, 0.4f, 0.15f}, {0.3f, 0.25f, 0.35f}};
    static constexpr glm::vec3 kSkins[] = {{0.9f, 0.74f, 0.62f}, {0.74f, 0.54f, 0.4f},
                                           {0.48f, 0.33f, 0.23f}, {0.3f, 0.21f, 0.15f}};
    return generate(sizePx, sizePx, [seed](float u, float v, int, int) {
        const float rowF = v * kRows;
        const auto row = static_cast<std::int32_t>(rowF);
        const float ly = rowF - std::floor(rowF); // 0 bottom .. 1 top of the row
        const float seatF = u * kPerRow;
        const auto seatCol = static_cast<std::int32_t>(std::floor(seatF)) % kPerRow;
        // Aisles of stairs between sections, and a step riser under every row.
        const float aisle = std::abs(seatF / kBlockSeats - std::round(seatF / kBlockSeats)) * kBlockSeats;
        // Rows in a section brighten upwards from 0.78 to 1, then start again.
        const float shade = 0.78f + 0.22f * static_cast<float>(row % kBlockRows) / static_cast<float>(kBlockRows - 1);
        const glm::vec3 concrete(0.42f, 0.41f, 0.4f);
        if (aisle < 0.35f) return glm::vec4(concrete * (ly < 0.15f ? 0.6f : 0.9f), 1.0f);
        if (ly < 0.16f) return glm::vec4(concrete * 0.55f, 1.0f);
        // Whole-number division gives every seat of an 8 by 4 section the same hash and so one
        // team colour; the next hash differs per seat. Its shifted bits drive the separate choices
        // below, so changing a shift reshuffles the crowd.
        const std::uint32_t block = hash(seatCol / kBlockSeats, row / kBlockRows, seed);
        const std::uint32_t h = hash(seatCol, row, seed + 17u);
        const glm::vec3 seat = glm::vec3(0.2f, 0.21f, 0.24f) * shade;
        if ((h & 15u) == 0u) return glm::vec4(seat, 1.0f); // an empty seat
        const glm::vec3 team = kTeams[block % 6];
        // Seven values in ten wear the section's colour.
        glm::vec3 shirt = (h >> 4) % 10 < 7 ? team : kAnything[(h >> 8) % 5];
        shirt *= 0.85f + 0.3f * static_cast<float>((h >> 12) % 8) / 7.0f;
        const glm::vec3 skin = kSkins[(h >> 16) % 4];
        // A figure fills most of its seat, so a distant row blurs to its shirts, not to gaps.
        const float lx = seatF - std::floor(seatF) - 0.5f;
        const float bob = static_cast<float>((h >> 20) % 4) * 0.03f;
        // Height above the riser, rescaled to 0..1, so the figure's proportions do not depend on
        // the riser's thickness.
        const float body = (ly - 0.16f) / 0.84f;
        // The torso narrows upwards, from a half-width of 0.42 seats at its foot to about 0.35 at
        // the shoulders; bob moves shoulders and head together by up to 0.09.
        const bool torso = std::abs(lx) < 0.42f - 0.12f * body && body < 0.6f + bob;
        const float headDy = body - (0.74f + bob);
        const bool head = lx * lx + headDy * headDy < 0.028f;
        const bool armUp = ((h >> 24) & 7u) == 0u && std::abs(std::abs(lx) - 0.36f) < 0.07f && body > 0.45f;
        glm::vec3 c = seat;
        // The head is painted last, so it covers shirt and arms where they overlap.
        if (torso || armUp) c = shirt;
        if (head) c = skin;
        return glm::vec4(c * shade, 1.0f);
    });
}

// White, so that the mark's own colour shows; the alpha carries the shape: edges that fade
// out across u, two rows of tread blocks along v and a little grit.
TextureImage makeTyreTrackTexture(int sizePx, std::uint32_t seed) {
    return generate(sizePx, sizePx, [seed](float u, float v, int, int) {
        // The second smoothstep has its edges reversed and falls from 1 at u = 0.82 to 0 at u = 1,
        // mirroring the first.
        const float edges = glm::smoothstep(0.0f, 0.18f, u) * glm::smoothstep(1.0f, 0.82f, u);
        const float row = u < 0.5f ? 0.0f : 0.5f; // the rows' blocks are staggered
        // Two blocks per tile along v: 60 percent of each stretch is at full strength, the gap at
        // 0.7 so that the track stays unbroken.
        const float block = glm::fract(v * 2.0f + row) < 0.6f ? 1.0f : 0.7f;
        const float grit = 0.8f + 0.2f * tilingNoise(u, v, 16, seed);
        return glm::vec4(1.0f, 1.0f, 1.0f, edges * block * grit);
    });
}

} // namespace cf
