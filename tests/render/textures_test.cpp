/*
 * Checks images that are computed on the CPU, with no window or renderer involved. One
 * parameterised test puts each texture maker through the same demands on size, repeatability,
 * tiling and variety. Separate tests then look at what certain pixels mean: normals of unit
 * length, the tilt a height ramp gives, the colours in a crowd, and the averaging behind mipmaps.
 */
#include "engine/render/Mipmaps.h"
#include "engine/render/ProceduralTextures.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace cf {
namespace {

// Sums the red, green and blue differences and ignores alpha, so the result runs from 0 to 765.
// For example (10, 20, 30) against (13, 18, 30) gives 3 + 2 + 0 = 5.
int channelDistance(const TextureImage& im, int x0, int y0, int x1, int y1) {
    const std::uint8_t* a = &im.rgba[static_cast<std::size_t>(y0 * im.width + x0) * 4];
    const std::uint8_t* b = &im.rgba[static_cast<std::size_t>(y1 * im.width + x1) * 4];
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Gives makers one signature of size and seed; default arguments do not carry through
// std::function, so both are always passed.
struct Maker {
    std::string name;
    std::function<TextureImage(int, std::uint32_t)> make;
};

class GeneratedTextures : public ::testing::TestWithParam<Maker> {};

TEST_P(GeneratedTextures, ArePowerOfTwoDeterministicAndTileAcrossTheSeam) {
    // A size of 100 is rounded up to the next power of two, 128.
    const TextureImage image = GetParam().make(100, 5);
    ASSERT_EQ(image.width, 128);
    ASSERT_EQ(image.height, 128);
    ASSERT_EQ(image.rgba.size(), 128u * 128u * 4u);
    EXPECT_EQ(image.rgba, GetParam().make(100, 5).rgba);
    // A new seed has to change the picture, which shows that the seed is really used.
    EXPECT_NE(image.rgba, GetParam().make(100, 6).rgba);
    // Neighbours across the wrap-around seam differ no more than neighbours inside.
    long seam = 0, inside = 0;
    for (int y = 0; y < image.height; ++y) {
        seam += channelDistance(image, image.width - 1, y, 0, y);
        inside += channelDistance(image, image.width / 2 - 1, y, image.width / 2, y);
    }
    // The allowance of 6 per row, 768 in all for 128 rows, keeps the limit from being too tight
    // where the two middle columns are nearly alike.
    EXPECT_LE(seam, inside * 2 + image.height * 6);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 8u) << "a flat texture";
}

// The last argument names each case after its maker. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, GeneratedTextures,
                         ::testing::Values(Maker{"dirt", makeDirtTexture},
                                           Maker{"dirtNormal", makeDirtNormalMap},
                                           Maker{"tarmac", makeTarmacTexture},
                                           Maker{"tarmacNormal", makeTarmacNormalMap},
                                           Maker{"stands", makeStandsTexture},
                                           Maker{"crowd", makeCrowdTexture}),
                         [](const auto& info) { return info.param.name; });

TEST(ProceduralTextures, NormalMapsHoldUnitVectorsFacingOut) {
    for (const TextureImage& map : {makeDirtNormalMap(64, 1), makeTarmacNormalMap(64, 1)}) {
        for (std::size_t i = 0; i < map.rgba.size(); i += 4) {
            // Maps bytes 0..255 back to -1..1. Rounding to 8 bits moves the length slightly off 1,
            // hence the tolerance below.
            const glm::vec3 n(map.rgba[i] / 127.5f - 1.0f, map.rgba[i + 1] / 127.5f - 1.0f,
                              map.rgba[i + 2] / 127.5f - 1.0f);
            ASSERT_NEAR(glm::length(n), 1.0f, 0.03f);
            ASSERT_GT(n.z, 0.2f);
        }
    }
}

TEST(ProceduralTextures, NormalFromHeightTiltsAwayFromTheRise) {
    TextureImage ramp;
    ramp.width = ramp.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Rises by 20 per column up to 140, which fits a byte, and is the same in every row.
            const auto v = static_cast<std::uint8_t>(x * 20);
            ramp.rgba.insert(ramp.rgba.end(), {v, v, v, 255});
        }
    const TextureImage n = normalMapFromHeight(ramp, 4.0f);
    // Pixel (3, 3) lies well inside, away from the jump between 140 and 0 where the ramp's edges
    // would meet.
    const std::uint8_t* px = &n.rgba[(3 * 8 + 3) * 4];
    EXPECT_LT(px[0], 128) << "height rising along +x tilts the normal towards -x";
    // 128 stands for no tilt, and the height does not change along y.
    EXPECT_NEAR(px[1], 128, 1);
}

TEST(ProceduralTextures, CrowdShowsManyShirtColours) {
    const TextureImage crowd = makeCrowdTexture(256, 4);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < crowd.rgba.size(); i += 4)
        colours.insert(crowd.rgba[i] | crowd.rgba[i + 1] << 8 | crowd.rgba[i + 2] << 16);
    EXPECT_GE(colours.size(), 10u);
}

} // namespace
} // namespace cf

namespace cf {
namespace {

// Mipmaps made on the CPU: colours averaged as light, data as numbers, odd sides kept.
TEST(Mipmaps, AverageColoursAsLightAndDataAsNumbers) {
    TextureImage checker{2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}};
    const TextureImage colour = nextMipLevel(checker, true);
    ASSERT_EQ(colour.width, 1);
    ASSERT_EQ(colour.height, 1);
    EXPECT_NEAR(colour.rgba[0], 188, 1); // half the light of white, in sRGB
    EXPECT_EQ(colour.rgba[3], 255);      // alpha is no colour
    // As plain numbers the mean is (0 + 255 + 255 + 0) / 4 = 127.5, rounded up to 128.
    EXPECT_EQ(nextMipLevel(checker, false).rgba[0], 128);

    // The height is already 1 and must stay 1 while the width halves from 4 to 2, leaving 2 pixels
    // or 8 bytes.
    TextureImage strip{4, 1, std::vector<std::uint8_t>(16, 200)};
    const TextureImage half = nextMipLevel(strip, true);
    EXPECT_EQ(half.width, 2);
    EXPECT_EQ(half.height, 1);
    EXPECT_EQ(half.rgba, std::vector<std::uint8_t>(8, 200)); // a flat colour stays itself
}

} // namespace
} // namespace cf
