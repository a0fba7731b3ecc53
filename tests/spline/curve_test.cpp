// The curve through the nodes: it meets every node, its tangent does not jump there, it is
// what the Hermite form gives in closed form, and its length is its arc length.
#include "engine/spline/SplineCurve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cf {
namespace {

using glm::vec3;

struct Chain {
    std::string name;
    std::vector<vec3> nodes;
};

const std::vector<Chain> chains = {
    {"race track", {{20, 0, 20}, {80, 0, 20}, {80, 0, 40}, {20, 0, 40}}},
    {"uneven spacing", {{0, 0, 0}, {1, 0, 0}, {40, 0, 3}, {41, 0, 9}, {90, 0, -20}}},
    {"hill road", {{0, 0, -60}, {0, 0, 20}, {0, 14, 33}, {0, -9, 50}, {0, -9, 61}}},
};

float polylineLength(const SplineCurve& curve, int stepsPerSpan) {
    float length = 0;
    for (std::size_t s = 0; s < curve.spanCount(); ++s)
        for (int k = 0; k < stepsPerSpan; ++k)
            length += glm::distance(curve.point(s, static_cast<float>(k) / stepsPerSpan),
                                    curve.point(s, static_cast<float>(k + 1) / stepsPerSpan));
    return length;
}

TEST(SplineCurve, MeetsEveryNodeWithoutATangentJump) {
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.name);
        const SplineCurve curve(chain.nodes);
        ASSERT_EQ(curve.spanCount(), chain.nodes.size() - 1);
        for (std::size_t s = 0; s < curve.spanCount(); ++s) {
            EXPECT_LT(glm::distance(curve.point(s, 0), chain.nodes[s]), 1e-4f);
            EXPECT_LT(glm::distance(curve.point(s, 1), chain.nodes[s + 1]), 1e-4f);
        }
        for (std::size_t s = 1; s < curve.spanCount(); ++s) {
            const vec3 arriving = curve.velocity(s - 1, 1) / curve.knotInterval(s - 1);
            const vec3 leaving = curve.velocity(s, 0) / curve.knotInterval(s);
            EXPECT_LT(glm::distance(arriving, leaving), 1e-4f * glm::length(leaving))
                << "node " << s;
        }
    }
}

TEST(SplineCurve, MatchesTheClosedFormOfEqualChords) {
    // Around a square's corner with equal chords, the inner tangents are (5, 0, ±5), so the
    // middle span's midpoint bulges out to x = 10 + 2 × 5 / 8.
    const SplineCurve corner({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    EXPECT_LT(glm::distance(corner.point(1, 0.5f), vec3(11.25f, 0, 5)), 1e-4f);
    // The ends run along their chord.
    EXPECT_LT(glm::distance(glm::normalize(corner.velocity(0, 0)), vec3(1, 0, 0)), 1e-5f);
    EXPECT_LT(glm::distance(glm::normalize(corner.velocity(2, 1)), vec3(-1, 0, 0)), 1e-5f);

    // Evenly spaced points on a line give the line, walked at an even pace.
    const SplineCurve line({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
    EXPECT_NEAR(line.length(), 20.0f, 1e-3f);
    EXPECT_LT(glm::distance(line.point(0, 0.25f), vec3(0, 0, 2.5f)), 1e-4f);
    EXPECT_LT(glm::distance(line.atDistance(13).position, vec3(0, 0, 13)), 1e-3f);
    EXPECT_LT(glm::distance(line.atDistance(13).tangent, vec3(0, 0, 1)), 1e-5f);
}

TEST(SplineCurve, LengthIsTheArcLengthAndDistancesFollowIt) {
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.name);
        const SplineCurve curve(chain.nodes);
        const float fine = polylineLength(curve, 20000);
        EXPECT_NEAR(curve.length(), fine, 2e-4f * fine);
        // Points a metre apart along the curve lie about a metre apart.
        for (float s = 0; s + 1 < curve.length(); s += 7)
            EXPECT_NEAR(
                glm::distance(curve.atDistance(s).position, curve.atDistance(s + 1).position), 1.0f,
                0.01f);
        EXPECT_LT(glm::distance(curve.atDistance(1e6f).position, chain.nodes.back()), 1e-3f);
    }
}

TEST(SplineCurve, NodesOnTopOfEachOtherAddNoSpan) {
    EXPECT_EQ(SplineCurve({}).spanCount(), 0u);
    EXPECT_EQ(SplineCurve({{3, 0, 3}, {3, 0, 3}}).spanCount(), 0u);
    EXPECT_EQ(SplineCurve({{3, 0, 3}, {3, 0, 3}}).length(), 0.0f);
    const SplineCurve curve({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}});
    ASSERT_EQ(curve.spanCount(), 1u);
    EXPECT_NEAR(curve.length(), 10.0f, 1e-3f);
}

} // namespace
} // namespace cf
