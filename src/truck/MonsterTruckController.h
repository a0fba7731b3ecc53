#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <array>
#include <cstdint>
#include <vector>

namespace cf {

class ActionReplay;
class AudioSourceComponent;
class GameManager;
class HingeJointComponent;
class Rigidbody;

// The drive model of a truck: throttle, steering, brake and the engine's state become wheel
// motors, steering springs, wheel locks and a down force on a jointed rigid-body truck. The
// player's truck and the opponent's run the same code.
class MonsterTruckController : public Component {
public:
    float torque = 0;        // N·m per driven wheel motor
    float angularSpeed = 100; // deg/s of a wheel motor at throttle 1
    float MaxTurnAngleFront = 0, MaxTurnAngleRear = 0; // deg
    float downForce = 0;     // N while grounded
    bool allWheelDrive = true, allWheelTurn = false, allWheelBrake = true;
    float Raydistance = 0;   // m
    uint32_t drivable = 0;   // layer mask of the grounded ray
    Transform* centerOfMass = nullptr;
    std::array<HingeJointComponent*, 4> steeringJoint{};
    std::array<HingeJointComponent*, 4> wheelJoints{}; // 0, 1 front; 2, 3 rear
    float fuelAmount = 100;  // percent
    float fuelEfficiency = 1;
    bool considerFuel = false;
    ObjectRef shadowProject;
    AudioSourceComponent* engineSound = nullptr;
    float minPitch = 0, maxPitch = 0;
    bool shouldDamage = false;
    std::vector<Transform*> checkPoints, checkPointsOpponent;
    float collectedCredits = 0;
    ObjectRef mySound;
    float gas = 0;   // eased throttle
    float brake = 0;
    float turn = 0;  // eased steering, -1 left .. 1 right
    bool isAI = false;
    bool controllable = false;
    float gasSensitivity = 0, engineBrakeSensitivity = 0, turnSensitivity = 0, returnSensitivity = 0;
    float damage = 0; // 0..1
    float damageMultiplier = 1;
    ObjectRef damageSmoke;
    bool collides = false;
    float speed = 0;      // m/s along the truck's forward axis
    float percentage = 0; // engine revs, minPitch..maxPitch

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void awake() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;
    void onTriggerEnter(GameObject& other) override;
    void onCollisionExit(const Collision& c) override;

    void onGas(bool i) { shouldGas = i; }
    void onBrake(float i);
    void onRealBrake(float i) { brake = -i; }
    void onTurn(float i) { turn = i; }
    void turnRight(bool i) { shouldTurnRight = i; }
    void turnLeft(bool i) { shouldTurnLeft = i; }
    void TurnOnOff(bool s);
    void reset();
    bool grounded();

    bool isOn() const { return on; }
    Rigidbody* chassis() const { return rb; }
    float effectiveThrottle() const { return verticalInput; }
    float effectiveSteering() const { return horizontalInput; }

private:
    void easeInputs(float dt);
    void steer();
    void drive();
    void handleFuelExhaustion();
    void applyBrakes();
    void applyDownForce();
    // The engine-sound step: forward speed, revs, and the engine loop's pitch and volume.
    void soundManager();
    bool isHillClimb() const;

    bool on = false;
    GameManager* gameManager = nullptr;
    Rigidbody* rb = nullptr;
    float horizontalInput = 0, verticalInput = 0;
    ActionReplay* replayScript = nullptr;
    bool shouldGas = false, shouldFakeBrake = false;
    bool shouldTurnRight = false, shouldTurnLeft = false;
};

} // namespace cf
