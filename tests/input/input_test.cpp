/*
 * Feeds raw device events to Input and checks what a frame reads back. Pointer and touch events
 * collect until beginFrame, which shows their press and release for one frame and clears them at
 * the next call. Key axes, overrides and the last used device can be read at once, while mouse
 * axes are read after beginFrame. The accelerometer test needs no Input object, since
 * screenAcceleration works from its arguments alone.
 */
#include "engine/input/Input.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace cf {
namespace {

// The finger is up again before the frame begins, so the press has to be remembered rather than
// read from the current state. Press and release keep separate positions, here 10 and 12 in x.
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
    // An override replaces the sum of the keys, although A, D and Right are still held.
    input.overrideAxis("Horizontal", -0.5f);
    EXPECT_EQ(input.getAxis("Horizontal"), -0.5f);
    // NaN must not reach the code that reads the axis, which gets 0 instead.
    input.overrideAxis("Horizontal", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    input.pointerDown(vec2(0, 0));
    // The move is scaled by a tenth: 30 pixels give 3.
    input.pointerMove(vec2(30, -40));
    input.beginFrame();
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), 4.0f); // screen y grows down, the axis up
}

// A lifted finger stays in the list for the frame that reports its release and is dropped by the
// next beginFrame. Finger 8 therefore appears once with both flags set, at the place where it was
// lifted.
TEST(Input, FurtherFingersShowTheirPressAndReleaseForOneFrame) {
    Input input;
    input.touchDown(7, vec2(100, 200));
    input.touchDown(8, vec2(900, 600));
    input.touchUp(8, vec2(905, 600)); // a tap within one frame
    input.beginFrame();
    ASSERT_EQ(input.touches().size(), 2u);
    EXPECT_TRUE(input.touches()[0].pressedThisFrame);
    EXPECT_FALSE(input.touches()[0].releasedThisFrame);
    EXPECT_TRUE(input.touches()[1].pressedThisFrame);
    EXPECT_TRUE(input.touches()[1].releasedThisFrame);
    EXPECT_EQ(input.touches()[1].position, vec2(905, 600));
    input.beginFrame();
    ASSERT_EQ(input.touches().size(), 1u); // finger 7 is still down
    EXPECT_FALSE(input.touches()[0].pressedThisFrame);
    input.touchUp(7, vec2(100, 200));
    input.beginFrame();
    EXPECT_TRUE(input.touches()[0].releasedThisFrame);
    input.beginFrame();
    EXPECT_TRUE(input.touches().empty());
}

TEST(Input, RemembersWhichDeviceWasUsedLast) {
    using D = InputDevice;
    // Leaves out the mouse, so moving it can't hide the device the player drives with. After a key
    // and then the mouse, the full list gives Mouse and this one still gives Keyboard, so one
    // latest device for both lists would not be enough.
    const std::initializer_list<D> drivingDevices{D::Touch, D::Keyboard, D::Gamepad};
    const std::initializer_list<D> all{D::Touch, D::Mouse, D::Keyboard, D::Gamepad};
    auto touch = [](Input& in) { in.touchDown(1, vec2(5)); };
    auto finger = [](Input& in) { in.pointerDown(vec2(5), D::Touch); };
    auto mouse = [](Input& in) { in.pointerMove(vec2(5)); };
    auto key = [](Input& in) { in.setKey(Key::W, true); };
    auto back = [](Input& in) { in.setKey(Key::Escape, true); }; // also a phone's back key
    // A pad may report its state without being touched, so a reading with everything at zero must
    // not count as use.
    auto padAtRest = [](Input& in) { in.setGamepad(vec2(0), 0, 0, 0, false); };
    auto pad = [](Input& in) { in.setGamepad(vec2(0), 0, 0, 0.4f, false); };
    using Step = void (*)(Input&);
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::optional<D> last, lastDriving;
    } cases[] = {
        {"nothing yet", {}, std::nullopt, std::nullopt},
        {"touch then key", {touch, key}, D::Keyboard, D::Keyboard},
        {"key then touch", {key, touch}, D::Touch, D::Touch},
        {"key then the first finger", {key, finger}, D::Touch, D::Touch},
        {"key then mouse", {key, mouse}, D::Mouse, D::Keyboard},
        {"touch then pad", {touch, pad}, D::Gamepad, D::Gamepad},
        {"a pad at rest is not used", {touch, padAtRest}, D::Touch, D::Touch},
        {"back is not driving", {touch, back}, D::Touch, D::Touch},
    };
    // Each case gets a new Input, as device use is remembered for the life of the object.
    for (const auto& c : cases) {
        Input input;
        for (Step s : c.steps) s(input);
        EXPECT_EQ(input.lastUsed(all), c.last) << c.what;
        EXPECT_EQ(input.lastUsed(drivingDevices), c.lastDriving) << c.what;
    }
}

// The reading is negated, scaled so that 9.80665 becomes 1, and turned by the screen's quarter
// turns. With no turn, (0, 9.80665, 0) becomes (0, -1, 0); with one turn the same reading becomes
// (1, 0, 0). Turns count modulo 4, so -3 equals 1.
TEST(Input, AccelerometerReadingsTurnWithTheScreen) {
    // SDL reports the push against gravity in the device's portrait axes; the game wants
    // gravity in the screen's axes. "Away from the earth" along each device axis:
    const vec3 up = vec3(0, 9.80665f, 0), right = vec3(9.80665f, 0, 0), left = -right, down = -up;
    const struct {
        int quarterTurns;
        vec3 device, screen;
    } cases[] = {
        {0, up, {0, -1, 0}},   {2, down, {0, -1, 0}}, // upright, either way round
        {1, right, {0, -1, 0}}, {3, left, {0, -1, 0}}, // landscape, either side up
        {1, up, {1, 0, 0}},                            // landscape, turned a quarter: gravity to the right
        {-3, up, {1, 0, 0}},                           // the same turn counted the other way
        {0, {0, 0, 9.80665f}, {0, 0, -1}},             // flat on a table, face up
    };
    for (const auto& c : cases) {
        const vec3 got = screenAcceleration(c.device, c.quarterTurns);
        // Compares by distance, because scaling and turning leave small rounding errors.
        EXPECT_NEAR(glm::distance(got, c.screen), 0.0f, 1e-5f) << c.quarterTurns << " " << got.x << "," << got.y;
    }
}

} // namespace
} // namespace cf
