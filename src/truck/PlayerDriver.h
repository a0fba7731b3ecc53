#pragma once
#include "common/DriverInput.h"
#include "engine/core/Component.h"

namespace cf {

// The player's hands on a truck: the on-screen pedals and arrows, eased over time, plus the
// keyboard's and gamepad's axes. The run decides when the player may drive.
class PlayerDriver : public Component, public Driver {
public:
    float gasSensitivity = 0, engineBrakeSensitivity = 0; // throttle units per second
    float turnSensitivity = 0, returnSensitivity = 0;     // steering units per second
    bool controllable = false; // while false the truck keeps the last input it had
    float gas = 0;   // eased throttle of the pedals
    float brake = 0;
    float turn = 0;  // eased steering of the arrows, -1 left .. 1 right

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    DriverInput drive(float dt) override;

    void onGas(bool i) { shouldGas = i; }
    void onBrake(float i);
    void onRealBrake(float i) { brake = -i; }
    void onTurn(float i) { turn = i; }
    void turnRight(bool i) { shouldTurnRight = i; }
    void turnLeft(bool i) { shouldTurnLeft = i; }
    // Lets go of every control (the engine died).
    void release();

private:
    bool shouldGas = false, shouldFakeBrake = false;
    bool shouldTurnRight = false, shouldTurnLeft = false;
    DriverInput held_;
};

} // namespace cf
