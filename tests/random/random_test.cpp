/*
 * Pins down a seeded generator in two layers: the raw 32-bit draws with their saved state, and the
 * static mappings that turn one raw number into an int or a float. Draws are compared with
 * recorded values, mappings are tried at their extreme inputs, and ranged draws are sampled in
 * bulk. The seeds are fixed, so the bulk checks see the same numbers on each run and do not fail
 * by chance.
 */
#include "engine/random/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

namespace {

constexpr uint32_t maxRaw23 = (1u << 23) - 1u;

// Recorded from this implementation; a change here changes every seeded replay and level.
TEST(Random, SeedsGiveFixedDraws) {
    struct Golden {
        int32_t seed;
        std::vector<uint32_t> draws;
        std::vector<int> ints;      // randomInt(0, 100)
        std::vector<float> floats;  // randomFloat(0, 1)
    };
    const std::vector<Golden> table = {
        {1099313834, {814121020u, 3857479956u, 1898190559u, 509709226u}, {18, 89, 44, 11},
         {0.189552337f, 0.898139596f, 0.441956937f, 0.118675843f}},
        {0, {3713158926u, 3713162413u, 2370745048u, 3270910113u}, {86, 86, 55, 76},
         {0.864537239f, 0.864538074f, 0.551982105f, 0.761568189f}},
    };
    for (const Golden& g : table) {
        SCOPED_TRACE(g.seed);
        // Three generators share the seed because a ranged draw uses up one raw number, which
        // keeps the columns in step. In the first row 814121020 * 100 / 2^32 is 18.95, recorded as
        // 18, and 814121020 >> 9 is 1590080, which over 8388607 gives the recorded 0.18955.
        cf::Random raw(g.seed), ints(g.seed), floats(g.seed);
        for (size_t i = 0; i < g.draws.size(); ++i) {
            EXPECT_EQ(raw.nextU32(), g.draws[i]);
            EXPECT_EQ(ints.randomInt(0, 100), g.ints[i]);
            EXPECT_EQ(floats.randomFloat(0.0f, 1.0f), g.floats[i]);
        }
    }
}

TEST(Random, ReseedingRestartsTheSequenceAndStateRoundTrips) {
    cf::Random r(77);
    const uint32_t first = r.nextU32();
    // Saved after the first draw, so restoring it must bring back the second.
    const cf::Random::State mid = r.state();
    const uint32_t second = r.nextU32();
    r.seed(77);
    EXPECT_EQ(r.nextU32(), first);
    r.setState(mid);
    EXPECT_EQ(r.nextU32(), second);
}

TEST(Random, AllZeroStateIsNeverKept) {
    cf::Random r;
    r.setState({0, 0, 0, 0});
    EXPECT_NE(r.state(), (cf::Random::State{0, 0, 0, 0}));
    EXPECT_NE(r.nextU32(), 0u);
}

TEST(Random, IntOfEmptyRangeIsItsStart) {
    cf::Random r(5);
    for (int a : {INT_MIN, -7, 0, 3, INT_MAX}) EXPECT_EQ(r.randomInt(a, a), a);
}

TEST(Random, IntHitsEveryValueBelowTheUpperBoundAndNeverIt) {
    struct Case {
        int a, b, low, high;  // expected values low..high inclusive
    };
    // The start is included and the end is not, whichever way the range runs: 5 to 0 yields 5, 4,
    // 3, 2 and 1.
    for (const Case c : {Case{0, 5, 0, 4}, Case{-3, 2, -3, 1}, Case{5, 0, 1, 5}, Case{2, -3, -2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        cf::Random r(1234);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.randomInt(c.a, c.b);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1);
    }
}

TEST(Random, IntMappingEndsStayInsideTheRange) {
    struct Case {
        int a, b, atZero, atMax;
    };
    // Raw zero gives the lowest value even in a reversed range, so 10 to 0 maps to 1 at zero and
    // 10 at the maximum. INT_MIN to INT_MAX is 2^32 - 1 wide, which an int cannot hold.
    for (const Case c : {Case{0, 10, 0, 9}, Case{10, 0, 1, 10}, Case{INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
                         Case{INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX}, Case{-1, 0, -1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        EXPECT_EQ(cf::Random::mapInt(0u, c.a, c.b), c.atZero);
        EXPECT_EQ(cf::Random::mapInt(UINT32_MAX, c.a, c.b), c.atMax);
    }
}

TEST(Random, FloatMappingReachesBothEndsExactly) {
    struct Case {
        float a, b;
    };
    // From -FLT_MAX to FLT_MAX the float difference b - a overflows to infinity, so a mapping that
    // scaled it would miss both ends.
    for (const Case c : {Case{0.0f, 1.0f}, Case{-2.5f, 7.25f}, Case{3.0f, -1.0f}, Case{0.1f, 0.3f},
                         Case{-FLT_MAX, FLT_MAX}, Case{4.0f, 4.0f}}) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        EXPECT_EQ(cf::Random::mapFloat(0u, c.a, c.b), c.a);
        EXPECT_EQ(cf::Random::mapFloat(maxRaw23, c.a, c.b), c.b);
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        for (uint32_t raw : {1u, maxRaw23 / 2, maxRaw23 - 1}) {
            const float v = cf::Random::mapFloat(raw, c.a, c.b);
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
        }
    }
    // Only the low 23 bits count.
    EXPECT_EQ(cf::Random::mapFloat(maxRaw23 + 1, 0.0f, 1.0f), 0.0f);
}

TEST(Random, FloatMappingIsMonotonic) {
    float previous = cf::Random::mapFloat(0u, -1.0f, 1.0f);
    for (uint32_t raw = 1; raw <= maxRaw23; raw += 4093) {
        const float v = cf::Random::mapFloat(raw, -1.0f, 1.0f);
        ASSERT_GE(v, previous) << raw;
        previous = v;
    }
}

TEST(Random, FloatDrawsSpreadOverTheRange) {
    cf::Random r(99);
    int buckets[10] = {};
    for (int i = 0; i < 10000; ++i) {
        const float v = r.randomFloat(0.0f, 10.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 10.0f);
        // A draw of exactly 10 is allowed and would index past the array, so it counts in the last
        // bucket.
        ++buckets[std::min(9, static_cast<int>(v))];
    }
    for (int count : buckets) EXPECT_GT(count, 800);
}

} // namespace
