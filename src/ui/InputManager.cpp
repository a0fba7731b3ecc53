/*
 * Passes the on-screen controls, the tilt sensor and a few keys on to the truck that `activeTruck`
 * names. The truck's components are looked up again at each call, so another truck can take its
 * place at any time and a call without one does nothing. The display setting takes its own path:
 * `awake` reads it from the preferences, `setDrivingControls` changes and stores it, and
 * `onEnable` and `update` turn it into the alpha and pointer handling of the driving controls.
 * `update` also sends the tilt as steering, once per frame, while `accelometer` is set.
 */
#include "ui/InputManager.h"

#include "common/Keys.h"
#include "common/ModeSettings.h"
#include "common/RunContract.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Engine.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "truck/MonsterTruckController.h"
#include "truck/PlayerDriver.h"
#include "ui/ActionReplay.h"
#include "ui/CameraManager.h"

namespace cf {

MonsterTruckController* InputManager::truck() const { return onTruck<MonsterTruckController>(); }

PlayerDriver* InputManager::driver() const { return onTruck<PlayerDriver>(); }

void InputManager::configure(const Fields& f) {
    activeTruck = f.object("activeTruck");
    cameraButton = f.object("cameraButton");
    resetButton = f.object("resetButton");
    turnLeftBTN = f.object("turnLeftBTN");
    turnRightBTN = f.object("turnRightBTN");
    replayBTN = f.object("replayBTN");
    brakeBTN = f.component<RectLayout>("brakeBTN");
    replaySlider = f.component<Slider>("replaySlider");
    // The member's own value is the fallback, so a scene that leaves the field out keeps the
    // header's default.
    accelometer = f.getBool("accelometer", accelometer);
    // Controls are appended, not replaced: a second call would list each one twice and
    // `followDrivingControlsSetting` would then fade it twice per frame.
    for (WidgetFade* fade : f.components<WidgetFade>("drivingControls")) drivingControls.emplace_back(fade);
    drivingControlsFadeSeconds = f.getFloat("drivingControlsFadeSeconds", drivingControlsFadeSeconds);
}

// The lambdas hold `this`, so the table may be used only while this component lives.
void InputManager::publishOperations(OperationTable& ops) {
    ops.addBool("gas", [this](bool i) { gas(i); });
    ops.addFloat("brake", [this](float i) { brake(i); });
    ops.addBool("turnLeft", [this](bool i) { turnLeft(i); });
    ops.addBool("turnRight", [this](bool i) { turnRight(i); });
    ops.addFloat("turn", [this](float i) { turn(i); });
    ops.add("changeCamera", [this] { changeCamera(); });
    ops.add("resetTruck", [this] { resetTruck(); });
    ops.addFloat("replaySliderChange", [this](float f) { replaySliderChange(f); });
    ops.addFloat("replayPause", [this](float f) { replayPause(f); });
    ops.addInt("setControls", [this](int i) { setControls(i); });
    ops.add("invertBrakePosition", [this] { invertBrakePosition(); });
    ops.add("revertBrakePosition", [this] { revertBrakePosition(); });
    ops.addInt("setDrivingControls", [this](int i) { setDrivingControls(i); });
}

void InputManager::awake() {
    // A stored value this game never writes reads as the default.
    const int stored = engine().prefs().getInt(keys::drivingControls);
    // The range is checked before the cast because `drivingControlsShown` takes any value other
    // than 0 and 1 as hidden: an unchecked 7 would take the pedals away. Here it leaves the
    // setting at Automatic.
    if (stored >= 0 && stored <= static_cast<int>(DrivingControlsSetting::Hidden))
        drivingControlsSetting = static_cast<DrivingControlsSetting>(stored);
}

// The controls come back with the HUD as they should be, without fading in front of the player.
void InputManager::onEnable() { followDrivingControlsSetting(1); }

// The controls are only shown once a truck is set; a call before that has nothing to drive.
void InputManager::gas(bool i) {
    if (auto* d = driver()) d->onGas(i);
}

void InputManager::brake(float i) {
    if (auto* d = driver()) d->onBrake(i);
}

void InputManager::turnLeft(bool i) {
    if (auto* d = driver()) d->turnLeft(i);
}

void InputManager::turnRight(bool i) {
    if (auto* d = driver()) d->turnRight(i);
}

void InputManager::turn(float i) {
    if (auto* d = driver()) d->onTurn(i);
}

// The cameras hang under the truck in a child named "CAMERAS", so a renamed child silently ends
// camera changes; a missing truck, child or manager is passed over.
void InputManager::changeCamera() {
    GameObject* t = activeTruck.get();
    GameObject* cameras = t ? t->find("CAMERAS") : nullptr;
    if (auto* manager = cameras ? cameras->getComponent<CameraManager>() : nullptr) manager->cameraSelector(true);
}

void InputManager::resetTruck() {
    if (auto* t = truck()) t->reset();
}

void InputManager::replaySliderChange(float f) {
    if (auto* replay = onTruck<ActionReplay>()) replay->replaySlider(f);
}

void InputManager::replayPause(float f) {
    if (auto* replay = onTruck<ActionReplay>()) replay->playAtSpeed(f);
}

void InputManager::showSteering(bool shown) {
    if (GameObject* b = turnLeftBTN.get()) b->setActive(shown);
    if (GameObject* b = turnRightBTN.get()) b->setActive(shown);
}

// 0 selects the two steering controls, any other value tilt. Tilt frees the place of the hidden
// steering controls, and the brake moves to that side.
void InputManager::setControls(int i) {
    if (i != 0) {
        invertBrakePosition();
        accelometer = true;
        showSteering(false);
        return;
    }
    // Cleared before the early return below, so that `update` stops sending tilt even in runs that
    // have no steering controls.
    accelometer = false;
    // Runs without steering controls keep them hidden.
    if (const RunContract* run = RunContract::of(scene()); run && !run->mode().steeringControls) return;
    // `showSteering` sets the objects active or inactive, apart from the alpha that the display
    // setting drives: a steering control needs both to be seen.
    showSteering(true);
    revertBrakePosition();
}

// Both anchors take the same point, so the rectangle keeps its own size instead of stretching with
// its parent, and the position is an offset from that point.
void InputManager::placeBrake(vec2 anchor, vec2 anchoredPosition) {
    if (RectLayout* rect = brakeBTN.get()) {
        rect->anchorMin = rect->anchorMax = anchor;
        rect->anchoredPosition = anchoredPosition;
    }
}

void InputManager::invertBrakePosition() { placeBrake(vec2(0, 0), vec2(183.5f, 301.6f)); }

// The anchor's x of 1 is the right edge, so the negative offset reaches back into the screen; the
// height matches the inverted place, and only the side changes.
void InputManager::revertBrakePosition() { placeBrake(vec2(1, 0), vec2(-509.2f, 301.6f)); }

// A value outside 0..2 changes neither the setting nor the store. A valid one needs no further
// call to show, since `update` reads the member each frame.
void InputManager::setDrivingControls(int i) {
    if (i < 0 || i > static_cast<int>(DrivingControlsSetting::Hidden)) {
        Log::warning("input: setDrivingControls takes 0 (automatic), 1 (always shown) or 2 (never shown), not " +
                     std::to_string(i));
        return;
    }
    drivingControlsSetting = static_cast<DrivingControlsSetting>(i);
    engine().prefs().setInt(keys::drivingControls, i);
}

// An empty `lastTouchKeyOrPad` equals neither device, so Automatic shows the controls before the
// first input. With Automatic, Keyboard gives false and Touch true; with Shown or Hidden the
// device does not matter.
bool InputManager::drivingControlsShown(DrivingControlsSetting setting, std::optional<InputDevice> lastTouchKeyOrPad) {
    if (setting != DrivingControlsSetting::Automatic) return setting == DrivingControlsSetting::Shown;
    return lastTouchKeyOrPad != InputDevice::Keyboard && lastTouchKeyOrPad != InputDevice::Gamepad;
}

void InputManager::followDrivingControlsSetting(float fadeStep) {
    const std::optional<InputDevice> last =
        engine().input().lastUsed({InputDevice::Touch, InputDevice::Keyboard, InputDevice::Gamepad});
    const bool shown = drivingControlsShown(drivingControlsSetting, last);
    for (const Ref<WidgetFade>& control : drivingControls)
        if (WidgetFade* fade = control.get()) {
            // Shown at once, so that the touch that brings them back already presses one.
            fade->alpha = shown ? 1.0f : moveTowards(fade->alpha, 0, fadeStep);
            // Switched at once, not at the end of the fade: a control that is still fading out no
            // longer takes presses.
            fade->catchesPointer = shown;
        }
}

void InputManager::update() {
    const Input& input = engine().input();
    // The step is the share of the whole fade that this frame covers: 0.016 s of 0.5 s is 0.032 of
    // alpha, about 32 frames in all. Unscaled time keeps the fade going when game time is slowed
    // or stopped. A duration of 0 or less would spoil the division and hides the controls in one
    // step instead.
    followDrivingControlsSetting(drivingControlsFadeSeconds > 0
                                     ? scene().time().unscaledDeltaTime / drivingControlsFadeSeconds
                                     : 1.0f);
    if (accelometer) turn(input.acceleration().x);
    // Keyboard twins of the on-screen camera and reset controls, where those are shown.
    auto shown = [](const ObjectRef& o) { return o && o->activeInHierarchy(); };
    // `activeInHierarchy` also counts the parents, so hiding the whole HUD turns the key off along
    // with the control.
    if (input.getKeyDown(Key::C) && shown(cameraButton)) changeCamera();
    if (input.getKeyDown(Key::R) && shown(resetButton)) resetTruck();
    // Some runs have no end of their own yet (a city, a derby without its opponent): Escape,
    // or a phone's back key, leaves any run for the garage, as the results' quit does.
    if (input.getKeyDown(Key::Escape))
        if (RunContract* run = RunContract::of(scene())) run->leaveRun();
}

} // namespace cf
