#pragma once
#include "engine/math/MathUtil.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

enum class Key { W, A, S, D, Up, Down, Left, Right, Space, Q, E, C, R, Escape, Count };

// What the player last used, so that the on-screen controls can step aside for a keyboard.
enum class InputDevice { Touch, Mouse, Keyboard, Gamepad, Count };

// What the player does with keyboard, gamepad, pointer and tilt, read through named axes:
// "Horizontal", "Vertical", "Jump", "Mouse X", "Mouse Y". The windowed backend feeds it
// from device events; headless runs feed it from the input script.
// An accelerometer reading in the device's own axes, in m/s² pointing away from the earth
// (as SDL reports it), turned into the screen's axes and g with gravity pointing down.
// `quarterTurns` is how far the screen is turned from the device's natural orientation,
// counter-clockwise (1: its right side up).
vec3 screenAcceleration(vec3 deviceMs2, int quarterTurns);

class Input {
public:
    // Called by the loop before the frame's first fixed step.
    void beginFrame();

    // -1..1 for "Horizontal" and "Vertical", 0 or 1 for "Jump", pointer movement this frame
    // for "Mouse X" and "Mouse Y"; 0 for an unknown name.
    float getAxis(std::string_view name) const;
    bool getKey(Key key) const { return keys_[static_cast<size_t>(key)]; }
    bool getKeyDown(Key key) const { return pressedThisFrame_[static_cast<size_t>(key)]; }

    // Pressing any key but Escape counts as using the keyboard: Escape is also a phone's back
    // key, which says nothing about how the player drives.
    void setKey(Key key, bool down);
    // Gamepad sticks and triggers, -1..1 (triggers 0..1), after the dead zone: a pad counts as
    // used once one of them leaves rest.
    void setGamepad(vec2 leftStick, float rightStickX, float leftTrigger, float rightTrigger,
                    bool southButton);
    static constexpr const char* axisNames[] = {"Horizontal", "Vertical", "Jump", "Mouse X", "Mouse Y"};
    // A script's or test's forced axis value; NaN releases it.
    void overrideAxis(std::string name, float value);

    // One pointer (mouse or the first finger), in window pixels; `by` says which.
    void pointerDown(vec2 position, InputDevice by = InputDevice::Mouse);
    void pointerMove(vec2 position, InputDevice by = InputDevice::Mouse);
    void pointerUp(vec2 position, InputDevice by = InputDevice::Mouse);
    bool pointerHeld() const { return pointerHeld_; }
    // The pointer went down or up during the events before this frame; a tap shorter than a
    // frame reports both.
    bool pointerPressedThisFrame() const { return pressedFrame_; }
    bool pointerReleasedThisFrame() const { return releasedFrame_; }
    vec2 pressPosition() const { return pressPosition_; }
    vec2 releasePosition() const { return releasePosition_; }
    vec2 pointerPosition() const { return pointerPosition_; }
    vec2 pointerDelta() const { return frameDelta_; }

    // Fingers beyond the pointer's (the first finger), so that several on-screen controls can
    // be held at once. A finger's press and release show for the frame after they happen.
    struct Touch {
        int64_t id = 0;
        vec2 position{0};
        bool pressedThisFrame = false, releasedThisFrame = false;
    };
    void touchDown(int64_t id, vec2 position);
    void touchUp(int64_t id, vec2 position);
    const std::vector<Touch>& touches() const { return touches_; }

    // Of `among`, the device that gave the latest input (a press, a move, a key); none before
    // any of them has been used.
    std::optional<InputDevice> lastUsed(std::initializer_list<InputDevice> among) const;

    // Device acceleration in g, in the screen's axes (x to the right, y up, z out of the
    // screen), -1 along y when held upright: x tilts left/right.
    vec3 acceleration() const;
    void setAcceleration(vec3 g) { acceleration_ = g; }

    // The window's size in pixels, the space of pointer positions; headless runs keep the
    // default.
    vec2 screenSize() const { return screenSize_; }
    void setScreenSize(vec2 pixels) { screenSize_ = pixels; }

    bool focused() const { return focused_; }
    void setFocused(bool focused) { focused_ = focused; }

private:
    vec2 screenSize_{1280, 720};
    std::array<bool, static_cast<size_t>(Key::Count)> keys_{};
    std::array<bool, static_cast<size_t>(Key::Count)> pressedThisFrame_{};
    std::array<bool, static_cast<size_t>(Key::Count)> pendingPress_{};
    vec2 leftStick_{0};
    float rightStickX_ = 0, leftTrigger_ = 0, rightTrigger_ = 0;
    bool southButton_ = false;
    std::map<std::string, float, std::less<>> overrides_;
    bool pointerHeld_ = false;
    bool pendingPointerPress_ = false, pendingPointerRelease_ = false;
    bool pressedFrame_ = false, releasedFrame_ = false;
    vec2 pressPosition_{0}, releasePosition_{0};
    vec2 pointerPosition_{0};
    vec2 pendingDelta_{0};
    vec2 frameDelta_{0};
    struct PendingTouch {
        Touch touch;
        bool pressed = false, released = false;
    };
    std::vector<PendingTouch> pendingTouches_; // held, or changed since the frame began
    std::vector<Touch> touches_;
    vec3 acceleration_{0, 0, -1};
    bool focused_ = true;
    // When each device was last used, as a count of inputs; 0 for never.
    std::array<uint64_t, static_cast<size_t>(InputDevice::Count)> usedAt_{};
    uint64_t inputsSeen_ = 0;

    void used(InputDevice device) { usedAt_[static_cast<size_t>(device)] = ++inputsSeen_; }
};

} // namespace cf
