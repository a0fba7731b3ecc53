#pragma once
#include "common/DriverInput.h"
#include "common/RunContract.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "truck/EngineWindDown.h"

#include <array>
#include <cstdint>
#include <vector>

namespace cf {

class AudioSourceComponent;
class HingeJointComponent;
class PlayerDriver;
class Rigidbody;
class TruckManager;
class Wheel;

// The drive model of a truck: its driver's throttle, steering and brakes and the engine's
// state become wheel motors, steering springs, wheel locks and a down force on a jointed
// rigid-body truck. The player's truck and the opponent's run the same code; what happens to
// the truck (out of fuel, wrecked, the last checkpoint) goes to the run, which decides.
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
    EngineWindDown windDown; // how the sound dies away when the engine stops
    float pitchTorque = 0;   // rad/s² of pitch per unit of throttle or brake (a side-on road)
    float leanLimit = 90;    // deg of nose above or below the horizon that the lean turns to and holds
    bool shouldDamage = false;
    std::vector<Transform*> checkPoints; // this truck's own, passed in order
    float collectedCredits = 0; // money picked up this run
    int refuels = 0;            // fuel cans taken this run
    ObjectRef mySound;
    Driver* driver = nullptr; // the player's own controls unless the run hands it another
    bool replaying = false;   // a recording drives the truck: the revs are the recording's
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

    void TurnOnOff(bool s);
    // Throws the body off and all four wheels.
    void Explode();
    // Throws the body off (once).
    void detachBody();
    void reset();
    bool grounded();
    // Contacts damage the truck and its wheels (the settings' switch, or the mode's rule).
    void setDamage(bool on);
    // The wheels throw gravel and skidding tyres smoke (the particles setting).
    void setWheelParticles(bool on);

    bool isOn() const { return on; }
    bool stalled() const { return stalledByDamage; }
    bool bodyAttached() const;
    int wheelsAttached() const;
    bool smoking() const;
    // The chassis touched something (not its own wheels) in the last physics step.
    bool chassisTouching() const;
    // No wheel and no part of the chassis touching anything: truly in the air.
    bool airborne() const;
    Rigidbody* chassis() const { return rb; }
    PlayerDriver* playerDriver() const { return player; }
    // What the truck drives by this step (the driver's, or the dead engine's brake).
    const DriverInput& driverInput() const { return input; }
    float effectiveThrottle() const { return verticalInput; }
    float effectiveSteering() const { return horizontalInput; }
    // The engine is heard pulling: the driver holds a pedal, whatever the device. A replay
    // records the revs but not the pedals, so there it stays as the run left it.
    bool underLoad() const { return loadHeard; }

private:
    void readDriver(float dt);
    void takeHit(const Collision& c);
    void stampChassisContact();
    void passCheckpoint(const GameObject& other);
    void pickUp(const GameObject& other);
    // How far the nose points below the horizon, deg, 0..360 (30 nose down, 330 nose up).
    float pitchAngle() const;
    Wheel* wheelOn(size_t joint) const;
    void report(TruckEvent event) const;
    void steer();
    void drive();
    void handleFuelExhaustion();
    void applyBrakes();
    // Adds `acceleration` (rad/s² about the chassis's x, + nose down) as far as the lean allows.
    void lean(float acceleration);
    void applyDownForce();
    // The engine-sound step: forward speed, revs, and the engine loop's pitch and volume.
    void soundManager();

    bool on = false;
    bool engineDead = false; // out of fuel: the driver no longer reaches the wheels
    bool stalledByDamage = false;
    bool wreckReported = false;
    Rigidbody* rb = nullptr;
    PlayerDriver* player = nullptr;
    DriverInput input;
    float horizontalInput = 0, verticalInput = 0;
    bool loadHeard = false;
    // The physics step whose contacts last included the chassis; 0 for never.
    uint64_t chassisContactStep = 0;
};

} // namespace cf
