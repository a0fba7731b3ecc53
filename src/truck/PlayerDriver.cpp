#include "truck/PlayerDriver.h"

#include "engine/core/Fields.h"
#include "engine/core/Operations.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Engine.h"

#include <cmath>

namespace cf {
namespace {

// Stick travel below which a resting gamepad is not holding the throttle.
constexpr float kPedalDeadZone = 0.1f;

} // namespace

void PlayerDriver::configure(const Fields& f) {
    gasSensitivity = f.getFloat("gasSensitivity", gasSensitivity);
    engineBrakeSensitivity = f.getFloat("engineBrakeSensitivity", engineBrakeSensitivity);
    turnSensitivity = f.getFloat("turnSensitivity", turnSensitivity);
    returnSensitivity = f.getFloat("returnSensitivity", returnSensitivity);
    controllable = f.getBool("controllable", controllable);
}

void PlayerDriver::publishOperations(OperationTable& ops) {
    ops.addBool("onGas", [this](bool i) { onGas(i); });
    ops.addFloat("onBrake", [this](float i) { onBrake(i); });
    ops.addFloat("onRealBrake", [this](float i) { onRealBrake(i); });
    ops.addFloat("onTurn", [this](float i) { onTurn(i); });
    ops.addBool("turnRight", [this](bool i) { turnRight(i); });
    ops.addBool("turnLeft", [this](bool i) { turnLeft(i); });
}

void PlayerDriver::onBrake(float i) {
    shouldFakeBrake = i > 0;
    gas = -0.7f * i;
}

void PlayerDriver::release() {
    shouldGas = false;
    gas = 0;
}

DriverInput PlayerDriver::drive(float dt) {
    if (shouldGas) gas = moveTowards(gas, 1, gasSensitivity * dt);
    else if (!shouldFakeBrake) gas = moveTowards(gas, 0, engineBrakeSensitivity * dt);

    const float target = shouldTurnRight ? 1.0f : shouldTurnLeft ? -1.0f : 0.0f;
    turn = moveTowards(turn, target, (target == 0 ? returnSensitivity : turnSensitivity) * dt);

    const Input& input = engine().input();
    if (controllable) {
        held_.steer = input.getAxis("Horizontal") + turn;
        held_.throttle = input.getAxis("Vertical") + gas;
    }
    held_.brake = brake;
    held_.handBrake = input.getAxis("Jump");
    // Any device's throttle: the on-screen pedals, the keys W and S (held together they cancel
    // on the axis, yet the engine still pulls) and the arrows, triggers and stick of the axis.
    held_.pedalHeld = shouldGas || shouldFakeBrake || input.getKey(Key::W) || input.getKey(Key::S) ||
                      std::abs(input.getAxis("Vertical")) > kPedalDeadZone;
    return held_;
}

} // namespace cf
