/*
 * Collects device events as they arrive and hands them to the game frame by frame. Event methods
 * update held state at once but park presses, releases and pointer movement in pending fields;
 * beginFrame moves these into the fields the getters read and empties them, so a press shows for
 * one frame. Events must therefore arrive before beginFrame to count for that frame. Keys, gamepad
 * and forced values meet in getAxis, and device use stamps a shared counter that lastUsed
 * compares.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cf {
namespace {
// Pointer pixels to "Mouse X"/"Mouse Y" units, as desktop engines scale mouse deltas.
constexpr float pointerAxisScale = 0.1f;
// How far Q/E or the right stick tilt the emulated accelerometer, in g.
constexpr float emulatedTilt = 0.6f;
} // namespace

void Input::beginFrame() {
    pressedThisFrame_ = pendingPress_;
    pendingPress_ = {};
    frameDelta_ = pendingDelta_;
    pendingDelta_ = vec2(0);
    pressedFrame_ = std::exchange(pendingPointerPress_, false);
    releasedFrame_ = std::exchange(pendingPointerRelease_, false);
    touches_.clear();
    // A finger that went down and up between two frames shows both flags at once. It is copied out
    // before the erase below, so its release is still seen for one frame.
    for (PendingTouch& p : pendingTouches_) {
        p.touch.pressedThisFrame = std::exchange(p.pressed, false);
        p.touch.releasedThisFrame = p.released;
        touches_.push_back(p.touch);
    }
    std::erase_if(pendingTouches_, [](const PendingTouch& p) { return p.released; });
}

void Input::touchDown(int64_t id, vec2 position) {
    used(InputDevice::Touch);
    pendingTouches_.push_back({{id, position}, true, false});
}

void Input::touchUp(int64_t id, vec2 position) {
    // Released entries are skipped: if an id goes down again before the next frame, the new touch
    // has its own entry.
    for (PendingTouch& p : pendingTouches_)
        if (p.touch.id == id && !p.released) {
            p.touch.position = position;
            p.released = true;
        }
}

void Input::setKey(Key key, bool down) {
    const size_t i = static_cast<size_t>(key);
    // Compares with the old state, so it must run before keys_ is updated; a repeated down event
    // for a held key is no new press.
    if (down && !keys_[i]) pendingPress_[i] = true;
    if (down && key != Key::Escape) used(InputDevice::Keyboard);
    keys_[i] = down;
}

void Input::setGamepad(vec2 leftStick, float rightStickX, float leftTrigger, float rightTrigger,
                       bool southButton) {
    leftStick_ = leftStick;
    rightStickX_ = rightStickX;
    leftTrigger_ = leftTrigger;
    rightTrigger_ = rightTrigger;
    southButton_ = southButton;
    if (leftStick != vec2(0) || rightStickX != 0 || leftTrigger != 0 || rightTrigger != 0 || southButton)
        used(InputDevice::Gamepad);
}

void Input::overrideAxis(std::string name, float value) {
    if (std::isnan(value)) overrides_.erase(name);
    else overrides_[std::move(name)] = value;
}

float Input::getAxis(std::string_view name) const {
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    auto key = [&](Key k) { return getKey(k) ? 1.0f : 0.0f; };
    if (name == "Horizontal") {
        // Two keys for one direction count once and opposite ones cancel. With A held and the
        // stick at 0.5 the axis is -0.5.
        const float keys = std::max(key(Key::Right), key(Key::D)) - std::max(key(Key::Left), key(Key::A));
        return std::clamp(keys + leftStick_.x, -1.0f, 1.0f);
    }
    if (name == "Vertical") {
        const float keys = std::max(key(Key::Up), key(Key::W)) - std::max(key(Key::Down), key(Key::S));
        const float pad = rightTrigger_ - leftTrigger_ + leftStick_.y;
        return std::clamp(keys + pad, -1.0f, 1.0f);
    }
    if (name == "Jump") return std::max(key(Key::Space), southButton_ ? 1.0f : 0.0f);
    if (name == "Mouse X") return frameDelta_.x * pointerAxisScale;
    // Screen y grows downwards; the axis grows upwards.
    if (name == "Mouse Y") return -frameDelta_.y * pointerAxisScale;
    return 0;
}

void Input::pointerDown(vec2 position, InputDevice by) {
    used(by);
    pointerHeld_ = true;
    pointerPosition_ = pressPosition_ = position;
    pendingPointerPress_ = true;
}

void Input::pointerMove(vec2 position, InputDevice by) {
    used(by);
    // pointerDown resets pointerPosition_, so the jump to a new press point adds no movement.
    if (pointerHeld_) pendingDelta_ += position - pointerPosition_;
    pointerPosition_ = position;
}

void Input::pointerUp(vec2 position, InputDevice by) {
    // Must run while pointerHeld_ is still true, or the last stretch of the drag would be lost.
    pointerMove(position, by);
    pointerHeld_ = false;
    releasePosition_ = position;
    pendingPointerRelease_ = true;
}

std::optional<InputDevice> Input::lastUsed(std::initializer_list<InputDevice> among) const {
    std::optional<InputDevice> latest;
    // Stamps start at 1, so a device that was never used fails the comparison with 0.
    uint64_t latestAt = 0;
    for (InputDevice d : among)
        if (const uint64_t at = usedAt_[static_cast<size_t>(d)]; at > latestAt) {
            latest = d;
            latestAt = at;
        }
    return latest;
}

vec3 Input::acceleration() const {
    const float keys = (getKey(Key::E) ? 1.0f : 0.0f) - (getKey(Key::Q) ? 1.0f : 0.0f);
    // E with the stick fully right gives 1.2, clamped to 1.
    const float tilt = std::clamp(keys * emulatedTilt + rightStickX_ * emulatedTilt, -1.0f, 1.0f);
    if (tilt == 0) return acceleration_;
    return {tilt, acceleration_.y, acceleration_.z};
}

vec3 screenAcceleration(vec3 deviceMs2, int quarterTurns) {
    constexpr float standardGravity = 9.80665f;
    // An upright device at rest reads (0, 9.80665, 0), which becomes (0, -1, 0).
    const vec3 g = -deviceMs2 / standardGravity;
    // Adding 4 brings negative turns into range: -1 becomes 3.
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1: return {-g.y, g.x, g.z}; // right side up: the screen's up is the device's +x
    case 2: return {-g.x, -g.y, g.z};
    case 3: return {g.y, -g.x, g.z};
    default: return g;
    }
}

} // namespace cf
