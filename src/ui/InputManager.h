#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace cf {

class MonsterTruckController;
class PlayerDriver;
class RectLayout;
class Slider;

// The on-screen driving controls of the gameplay scene, forwarded to the player's truck; and
// tilt steering, which replaces the two steering controls.
class InputManager : public Component {
public:
    ObjectRef activeTruck;
    ObjectRef cameraButton, resetButton, turnLeftBTN, turnRightBTN, replayBTN;
    Ref<RectLayout> brakeBTN;
    Ref<Slider> replaySlider;
    bool accelometer = false;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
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
};

} // namespace cf
