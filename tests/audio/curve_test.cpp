/*
 * Evaluates small curves at one time each and compares the result with a value worked out by hand,
 * to within 1e-5. Every row builds its own curve, so rows do not affect each other.
 */
#include "engine/audio/Curve.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace cf {
namespace {

struct CurveCase {
    const char* what;
    std::vector<CurveKey> keys;
    float time;
    float expected;
};

class CurveEvaluation : public testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluation, GivesTheExpectedValue) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(Curve(c.keys).evaluate(c.time), c.expected, 1e-5f) << c.what;
}

// As an out tangent, infinity marks a step: the key's value holds until the next key.
const float kStep = std::numeric_limits<float>::infinity();

// Smoothstep at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625. For the out tangent of 2, the cubic's
// weight at 0.5 is 0.125, which gives 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveEvaluation,
    testing::Values(
        CurveCase{"empty curve", {}, 0.5f, 0.0f},
        CurveCase{"single key everywhere", {{2, 7}}, -3.0f, 7.0f},
        CurveCase{"clamped before the first key", {{1, 2}, {3, 6}}, 0.0f, 2.0f},
        CurveCase{"clamped after the last key", {{1, 2}, {3, 6}}, 9.0f, 6.0f},
        CurveCase{"linear without tangents", {{1, 2}, {3, 6}}, 1.5f, 3.0f},
        CurveCase{"flat tangents give smoothstep", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f},
        CurveCase{"out tangent shapes the start", {{0, 0, std::nullopt, 2}, {1, 0, 0, std::nullopt}}, 0.5f, 0.25f},
        CurveCase{"keys given out of order", {{3, 6}, {1, 2}}, 2.0f, 4.0f},
        CurveCase{"infinite tangent holds the value", {{0, 1, std::nullopt, kStep}, {1, 5}}, 0.9f, 1.0f},
        CurveCase{"exactly on a middle key", {{0, 0}, {1, 4}, {2, 0}}, 1.0f, 4.0f},
        CurveCase{"NaN time clamps to the start", {{0, 3}, {1, 4}}, std::numeric_limits<float>::quiet_NaN(), 3.0f}));

} // namespace
} // namespace cf
