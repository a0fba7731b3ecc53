#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

#include <optional>
#include <vector>

namespace cf {

class MonsterTruckController;
class PlayerDriver;
class RectLayout;
class Slider;
class WidgetFade;

// When the pedals and steering controls show, as the settings store it.
enum class DrivingControlsSetting { Automatic = 0, Shown = 1, Hidden = 2 };

// The on-screen driving controls of the gameplay scene, forwarded to the player's truck; and
// tilt steering, which replaces the two steering controls.
class InputManager : public Component {
public:
    ObjectRef activeTruck;
    ObjectRef cameraButton, resetButton, turnLeftBTN, turnRightBTN, replayBTN;
    Ref<RectLayout> brakeBTN;
    Ref<Slider> replaySlider;
    bool accelometer = false;
    // The pedals and steering controls, which step aside for a keyboard or a gamepad; the
    // camera and reset controls always stay.
    std::vector<Ref<WidgetFade>> drivingControls;
    float drivingControlsFadeSeconds = 0.5f; // real time, to fade out once unused
    DrivingControlsSetting drivingControlsSetting = DrivingControlsSetting::Automatic;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void awake() override;
    void onEnable() override;
    void update() override;

    void gas(bool i);
    void brake(float i);
    void turnLeft(bool i);
    void turnRight(bool i);
    void turn(float i);
    void changeCamera();
    void resetTruck();
    void replaySliderChange(float f);
    void replayPause(float f);
    void setControls(int i);
    void invertBrakePosition();
    void revertBrakePosition();
    // 0 automatic, 1 always shown, 2 never shown; stored for later runs.
    void setDrivingControls(int i);

    // Automatic: shown unless the latest touch, key or pad input came from a key or a pad. A
    // mouse changes nothing: it serves the menus as much as the pedals, and a mouse alone
    // needs the pedals to drive.
    static bool drivingControlsShown(DrivingControlsSetting setting, std::optional<InputDevice> lastTouchKeyOrPad);

private:
    // A component of the player's truck; none before the truck is set.
    template <class T> T* onTruck() const {
        GameObject* t = activeTruck.get();
        return t ? t->getComponent<T>() : nullptr;
    }
    MonsterTruckController* truck() const;
    PlayerDriver* driver() const;
    void showSteering(bool shown);
    void placeBrake(vec2 anchor, vec2 anchoredPosition);
    // Shows the driving controls at once, or fades them by at most `fadeStep` of alpha.
    void followDrivingControlsSetting(float fadeStep);
};

} // namespace cf
