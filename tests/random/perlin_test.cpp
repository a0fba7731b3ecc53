/*
 * Samples the static noise function directly and checks exact values on the lattice, range,
 * continuity, repeatability and non-finite input. The tests share no state, so they can run in any
 * order. Exact comparison is used where the result must be precisely one half or must repeat bit
 * for bit.
 */
#include "engine/random/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

TEST(Perlin, LatticePointsAreOneHalf) {
    for (int x = -300; x <= 300; x += 37) {
        for (int y = -300; y <= 300; y += 41) {
            EXPECT_EQ(cf::Random::perlin(static_cast<float>(x), static_cast<float>(y)), 0.5f) << x << "," << y;
        }
    }
}

TEST(Perlin, StaysInRangeAndVaries) {
    // The extremes start at the opposite ends of the allowed range, so the samples themselves pull
    // them apart.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 400; ++i) {
        for (int j = 0; j < 400; ++j) {
            const float v = cf::Random::perlin(i * 0.173f - 30.0f, j * 0.131f - 20.0f);
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

// A jump anywhere, including across cell edges and the 256-cell wrap, shows as a step far
// larger than the field's slope allows.
TEST(Perlin, IsContinuous) {
    // 1/1024 is a power of two, so adding it to x stays exact up to 260 and the steps are equally
    // wide. maxChange is then 4/1024, about 0.0039.
    constexpr float step = 1.0f / 1024.0f;
    constexpr float maxChange = 4.0f * step;
    for (float y : {-255.7f, -0.3f, 0.0f, 0.5f, 17.25f, 255.9f}) {
        float previous = cf::Random::perlin(-260.0f, y);
        for (float x = -260.0f + step; x < 260.0f; x += step) {
            const float v = cf::Random::perlin(x, y);
            ASSERT_LE(std::fabs(v - previous), maxChange) << x << "," << y;
            previous = v;
        }
    }
}

TEST(Perlin, IsTheSameFieldEveryCall) {
    const float first = cf::Random::perlin(12.34f, -5.67f);
    cf::Random r(3);
    r.nextU32();
    EXPECT_EQ(cf::Random::perlin(12.34f, -5.67f), first);
    EXPECT_NE(first, cf::Random::perlin(5.67f, 12.34f));
}

TEST(Perlin, NonFiniteInputGivesOneHalf) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(cf::Random::perlin(nan, 1.5f), 0.5f);
    EXPECT_EQ(cf::Random::perlin(1.5f, inf), 0.5f);
    EXPECT_EQ(cf::Random::perlin(-inf, -inf), 0.5f);
}

} // namespace
