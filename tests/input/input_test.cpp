#include "engine/input/Input.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace cf {
namespace {

TEST(Input, ATapShorterThanAFrameReportsBothEdgesOnce) {
    Input input;
    input.pointerDown(vec2(10, 20));
    input.pointerUp(vec2(12, 20));
    input.beginFrame();
    EXPECT_TRUE(input.pointerPressedThisFrame());
    EXPECT_TRUE(input.pointerReleasedThisFrame());
    EXPECT_FALSE(input.pointerHeld());
    EXPECT_EQ(input.pressPosition(), vec2(10, 20));
    EXPECT_EQ(input.releasePosition(), vec2(12, 20));
    input.beginFrame();
    EXPECT_FALSE(input.pointerPressedThisFrame());
    EXPECT_FALSE(input.pointerReleasedThisFrame());
}

TEST(Input, AxesCombineKeysAndOverrides) {
    Input input;
    input.setKey(Key::D, true);
    input.setKey(Key::Right, true);
    EXPECT_EQ(input.getAxis("Horizontal"), 1.0f); // two keys for one side do not add
    input.setKey(Key::A, true);
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    input.overrideAxis("Horizontal", -0.5f);
    EXPECT_EQ(input.getAxis("Horizontal"), -0.5f);
    input.overrideAxis("Horizontal", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    input.pointerDown(vec2(0, 0));
    input.pointerMove(vec2(30, -40));
    input.beginFrame();
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), 4.0f); // screen y grows down, the axis up
}

} // namespace
} // namespace cf
