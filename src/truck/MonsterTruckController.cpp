#include "truck/MonsterTruckController.h"

#include "engine/components/AudioSourceComponent.h"
#include "engine/components/Joints.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "truck/LooseParts.h"
#include "truck/PlayerDriver.h"
#include "truck/TrickDetector.h"
#include "truck/TruckManager.h"
#include "truck/Wheel.h"
#include "truck/WheelSkid.h"

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

template <size_t N> std::array<HingeJointComponent*, N> hingeArray(const Fields& f, std::string_view name) {
    std::array<HingeJointComponent*, N> out{};
    const auto joints = f.components<HingeJointComponent>(name);
    if (!joints.empty() && joints.size() != N) f.fail(name, "must list " + std::to_string(N) + " joints");
    for (size_t i = 0; i < joints.size(); ++i) {
        if (!joints[i]) f.fail(name, "names an object without a HingeJoint");
        out[i] = joints[i];
    }
    return out;
}

uint32_t layerMask(const std::vector<int>& layers) {
    uint32_t mask = 0;
    for (int layer : layers) mask |= layerBit(layer);
    return mask;
}

} // namespace

void MonsterTruckController::configure(const Fields& f) {
    torque = f.getFloat("torque", torque);
    angularSpeed = f.getFloat("angularSpeed", angularSpeed);
    MaxTurnAngleFront = f.getFloat("MaxTurnAngleFront", MaxTurnAngleFront);
    MaxTurnAngleRear = f.getFloat("MaxTurnAngleRear", MaxTurnAngleRear);
    downForce = f.getFloat("downForce", downForce);
    allWheelDrive = f.getBool("allWheelDrive", allWheelDrive);
    allWheelTurn = f.getBool("allWheelTurn", allWheelTurn);
    allWheelBrake = f.getBool("allWheelBrake", allWheelBrake);
    Raydistance = f.getFloat("Raydistance", Raydistance);
    if (f.has("drivable")) drivable = layerMask(f.getInts("drivable"));
    if (GameObject* o = f.object("centerOfMass")) centerOfMass = &o->transform();
    steeringJoint = hingeArray<4>(f, "steeringJoint");
    wheelJoints = hingeArray<4>(f, "wheelJoints");
    fuelAmount = f.getFloat("fuelAmount", fuelAmount);
    fuelEfficiency = f.getFloat("fuelEfficiency", fuelEfficiency);
    considerFuel = f.getBool("considerFuel", considerFuel);
    shadowProject = f.object("shadowProject");
    engineSound = f.component<AudioSourceComponent>("engineSound");
    minPitch = f.getFloat("minPitch", minPitch);
    maxPitch = f.getFloat("maxPitch", maxPitch);
    windDown.seconds = f.getFloat("windDownSeconds", windDown.seconds);
    if (windDown.seconds < 0) f.fail("windDownSeconds", "must not be negative");
    shouldDamage = f.getBool("shouldDamage", shouldDamage);
    mySound = f.object("mySound");
    pitchTorque = f.getFloat("pitchTorque", pitchTorque);
    leanLimit = f.getFloat("leanLimit", leanLimit);
    if (leanLimit <= 0 || leanLimit > 90) f.fail("leanLimit", "must be above 0 and at most 90 degrees");
    damageMultiplier = f.getFloat("damageMultiplier", damageMultiplier);
    damageSmoke = f.object("damageSmoke");
    for (HingeJointComponent* j : steeringJoint)
        if (!j) f.fail("steeringJoint", "must list 4 joints");
    for (HingeJointComponent* j : wheelJoints)
        if (!j) f.fail("wheelJoints", "must list 4 joints");
}

void MonsterTruckController::publishOperations(OperationTable& ops) {
    // The player's controls, published here too, where scripts have always found them.
    auto toPlayer = [this](auto call) {
        return [this, call](auto value) {
            if (player) (player->*call)(value);
        };
    };
    ops.addBool("onGas", toPlayer(&PlayerDriver::onGas));
    ops.addFloat("onBrake", toPlayer(&PlayerDriver::onBrake));
    ops.addFloat("onRealBrake", toPlayer(&PlayerDriver::onRealBrake));
    ops.addFloat("onTurn", toPlayer(&PlayerDriver::onTurn));
    ops.addBool("turnRight", toPlayer(&PlayerDriver::turnRight));
    ops.addBool("turnLeft", toPlayer(&PlayerDriver::turnLeft));
    ops.addBool("TurnOnOff", [this](bool s) { TurnOnOff(s); });
    ops.add("reset", [this] { reset(); });
    ops.add("Explode", [this] { Explode(); });
    ops.add("detachBody", [this] { detachBody(); });
    ops.add("grounded", [this] { grounded(); });
}

void MonsterTruckController::awake() {
    rb = gameObject().getComponent<Rigidbody>();
    if (!rb) {
        Log::error("truck: " + gameObject().name + " has no chassis Rigidbody");
        setEnabled(false);
        return;
    }
    rb->body().setCenterOfMass(vec3(0));
    player = gameObject().getComponent<PlayerDriver>();
    if (!driver) driver = player;
}

void MonsterTruckController::report(TruckEvent event) const {
    if (RunContract* run = RunContract::of(scene())) run->truckReported(gameObject(), event);
}

// A running engine that stops dies away, and update() silences it at the end; a truck that was
// not running stays silent. Started again, even while dying away, the sound begins from the
// top, as at a first start, so its layers stay in step.
void MonsterTruckController::TurnOnOff(bool s) {
    const bool wasOn = on;
    on = s;
    GameObject* sound = mySound.get();
    if (!sound) return;
    if (!s) {
        if (wasOn && sound->activeSelf()) windDown.start(*sound);
        else if (!windDown.running()) sound->setActive(false);
        return;
    }
    if (windDown.running()) {
        windDown.cancel();
        sound->setActive(false);
    }
    sound->setActive(true);
}

void MonsterTruckController::fixedUpdate() {
    const float dt = scene().time().deltaTime;
    readDriver(dt);
    steer();
    if (fuelAmount > 0) drive();
    handleFuelExhaustion();
    applyBrakes();
    applyDownForce();
}

void MonsterTruckController::readDriver(float dt) {
    if (driver && !engineDead) input = driver->drive(dt);
    horizontalInput = input.steer;
    verticalInput = input.throttle;
}

void MonsterTruckController::steer() {
    HingeSpring front = steeringJoint[1]->spring();
    front.targetPosition = horizontalInput * MaxTurnAngleFront;
    steeringJoint[0]->setSpring(front);
    steeringJoint[1]->setSpring(front);
    if (!allWheelTurn) return;
    HingeSpring rear = steeringJoint[2]->spring();
    rear.targetPosition = -(horizontalInput * MaxTurnAngleRear);
    steeringJoint[2]->setSpring(rear);
    steeringJoint[3]->setSpring(rear);
}

void MonsterTruckController::drive() {
    const float target = angularSpeed * verticalInput;
    const bool pushing = std::abs(verticalInput) > 0.05f && input.handBrake < 0.1f;
    const float force = pushing ? torque : 0;
    if (allWheelDrive) {
        for (HingeJointComponent* joint : wheelJoints) {
            HingeMotor motor = joint->motor();
            motor.targetVelocity = target;
            motor.force = force;
            joint->setMotor(motor);
        }
    } else {
        HingeMotor motor = wheelJoints[3]->motor();
        motor.targetVelocity = target;
        motor.force = force;
        wheelJoints[2]->setMotor(motor);
        wheelJoints[3]->setMotor(motor);
    }
    if (pitchTorque != 0) lean(-pitchTorque * input.throttle);
    if (considerFuel) fuelAmount += fuelEfficiency * -0.05f * percentage;
}

void MonsterTruckController::handleFuelExhaustion() {
    if (fuelAmount > 0 || !on) return;
    TurnOnOff(false);
    if (player) player->release();
    engineDead = true;
    report(TruckEvent::OutOfFuel);
    torque = 0;
    angularSpeed = 0;
    fuelAmount = 0;
    input = DriverInput{};
    input.brake = 1;
    for (HingeJointComponent* joint : wheelJoints) joint->setUseMotor(false);
}

// "Freezing the wheel's rotation about x" is a lock of its spin on its axle joint: a world-axis
// freeze would stop a steered or tilted wheel from turning at all.
void MonsterTruckController::applyBrakes() {
    const bool locked = input.handBrake + input.brake > 0.1f || !on;
    for (size_t i = allWheelBrake ? 0 : 2; i < wheelJoints.size(); ++i) wheelJoints[i]->setSpinLocked(locked);
    if (pitchTorque != 0) lean(pitchTorque * input.brake);
}

// Nothing else stops a held lean: in a long flight it would spin the truck onto its roof, and
// on the rear wheels it would hold a wheelie until the truck went over. So the lean brings the
// nose to `leanLimit` from the horizon its way and holds it there: it pushes while the nose
// turns slower than the rate from which the same push stops it at the limit, and holds the
// turn back otherwise. A kick from the road still turns a truck over.
void MonsterTruckController::lean(float acceleration) {
    // rad/s of turn around the stopping rate over which the push goes from full one way to
    // full the other: without it the push would flip sides every step at the limit.
    constexpr float rateBand = 0.2f;
    const float strength = std::abs(acceleration);
    if (strength == 0) return;
    const float way = acceleration < 0 ? 1.0f : -1.0f; // nose up for the gas, down for the brake
    const RigidBody& body = rb->body();
    const float noseUp = std::asin(std::clamp(transform().forward().y, -1.0f, 1.0f));
    const float noseUpRate = -(glm::inverse(body.rotation()) * body.angularVelocity()).x;
    const float toGo = glm::radians(leanLimit) - way * noseUp;
    const float stoppingRate = std::copysign(std::sqrt(2 * strength * std::abs(toGo)), toGo);
    const float push = std::clamp((stoppingRate - way * noseUpRate) / rateBand, -1.0f, 1.0f);
    rb->addRelativeTorque(vec3(acceleration * push, 0, 0), ForceMode::Acceleration);
}

void MonsterTruckController::applyDownForce() {
    if (grounded()) rb->addForce(vec3(0, -downForce, 0), ForceMode::Force);
}

bool MonsterTruckController::grounded() {
    if (!rb) return false;
    const RigidBody& body = rb->body();
    const vec3 down = body.rotation() * vec3(0, -1, 0);
    return scene().extension<PhysicsScene>().raycast(body.position(), down, Raydistance, drivable).has_value();
}

void MonsterTruckController::update() {
    soundManager();
    if (windDown.running() && !windDown.advance(scene().time().unscaledDeltaTime))
        if (GameObject* sound = mySound.get()) sound->setActive(false);
    if (damage >= 0.99f && !wreckReported) {
        wreckReported = true;
        report(TruckEvent::Wrecked);
    }
}

// During a replay the recording gives the revs, and the kinematic chassis has no speed of its
// own: the speed and the load heard stay the ones the run left.
void MonsterTruckController::soundManager() {
    if (!replaying) {
        RigidBody& body = rb->body();
        speed = (glm::inverse(body.rotation()) * body.velocity()).z;
        const float w = glm::length(body.angularVelocity()) / 10;
        const float f = std::min(std::abs(speed + (w + verticalInput) * 20) / 50, 1.0f);
        percentage = minPitch + f * (maxPitch - minPitch);
        loadHeard = input.pedalHeld;
    }
    if (!engineSound || windDown.running()) return;
    engineSound->setPitch(percentage);
    const float target = loadHeard ? 1.0f : 0.5f;
    engineSound->setVolume(moveTowards(engineSound->volume, target, 0.01f));
}

// Chassis contacts (the wheels are bodies of their own). While the chassis touches something
// it tips about the lower centre-of-mass marker, which keeps a truck that lands on its side
// from rolling on for ever.
void MonsterTruckController::onCollisionEnter(const Collision& c) {
    stampChassisContact();
    if (rb && centerOfMass) rb->body().setCenterOfMass(centerOfMass->localPosition());
    // A replayed truck only shows what happened: what it touches now does it no harm.
    if (replaying) return;
    takeHit(c);
    const float pitch = pitchAngle();
    // Nose more than 80 degrees above or below the horizon: tipped over.
    if (pitch > 80 && pitch < 280) report(TruckEvent::TippedOver);
}

// Damage by the contact's force; heavy damage smokes, may stall the engine and, near the end,
// blows the truck apart; above half damage any contact may throw the body off. The chances
// are drawn on every contact, also with damage off once damage is high.
void MonsterTruckController::takeHit(const Collision& c) {
    Random& random = engine().random();
    float d = damage;
    if (shouldDamage) {
        const vec3 force = c.impulse / Time::fixedDeltaTime;
        d += random.randomFloat(1, 1.1f) * damageMultiplier * std::abs(force.x + force.y + force.z) / 300000;
    }
    if (d < 0) {
        damage = 0;
        return;
    }
    damage = std::min(d, 1.0f);
    if (d > 0.8f) {
        if (GameObject* smoke = damageSmoke.get()) smoke->setActive(true);
        if (random.randomInt(0, 10) == 9) {
            TurnOnOff(false);
            stalledByDamage = true;
        }
        if (damage > 0.99f) Explode();
    }
    if (damage > 0.5f && random.randomInt(0, 10) == 9) detachBody();
}

float MonsterTruckController::pitchAngle() const {
    const float below = glm::degrees(std::asin(std::clamp(-transform().forward().y, -1.0f, 1.0f)));
    return below < 0 ? below + 360 : below;
}

Wheel* MonsterTruckController::wheelOn(size_t joint) const {
    return joint < wheelJoints.size() && wheelJoints[joint] ? wheelJoints[joint]->gameObject().getComponent<Wheel>() : nullptr;
}

void MonsterTruckController::setDamage(bool on) {
    shouldDamage = on;
    for (size_t i = 0; i < wheelJoints.size(); ++i)
        if (Wheel* wheel = wheelOn(i)) wheel->shouldDamage = on;
}

void MonsterTruckController::setWheelParticles(bool on) {
    for (size_t i = 0; i < wheelJoints.size(); ++i) {
        if (Wheel* wheel = wheelOn(i)) wheel->shouldParticle = on;
        if (auto* skid = wheelJoints[i] ? wheelJoints[i]->gameObject().getComponent<WheelSkid>() : nullptr)
            skid->shouldSmoke = on;
    }
}

void MonsterTruckController::detachBody() {
    const auto* identity = gameObject().getComponent<TruckManager>();
    GameObject* body = identity ? identity->body.get() : nullptr;
    if (!body || !body->activeSelf()) return;
    GameObject& loose = breakLoose(scene(), *body, 10);
    body->setActive(false);
    // A shove up, as a force over one physics step.
    if (auto* flying = loose.getComponent<Rigidbody>()) flying->addForce(loose.transform().up() * 400.0f, ForceMode::Force);
}

void MonsterTruckController::Explode() {
    engine().playSound("explosion", transform().position());
    detachBody();
    for (size_t i = 0; i < wheelJoints.size(); ++i)
        if (Wheel* w = wheelOn(i)) w->detachWheel();
}

bool MonsterTruckController::bodyAttached() const {
    const auto* identity = gameObject().getComponent<TruckManager>();
    const GameObject* body = identity ? identity->body.get() : nullptr;
    return body && body->activeSelf();
}

int MonsterTruckController::wheelsAttached() const {
    int n = 0;
    for (size_t i = 0; i < wheelJoints.size(); ++i)
        if (const Wheel* w = wheelOn(i); w && !w->isDetached) ++n;
    return n;
}

bool MonsterTruckController::smoking() const {
    const GameObject* smoke = damageSmoke.get();
    return smoke && smoke->activeSelf();
}

// Contacts are handed out after the step that made them, so a stamp equal to the world's step
// count is a contact of the step just run.
void MonsterTruckController::stampChassisContact() {
    chassisContactStep = scene().extension<PhysicsScene>().world().stepCount();
}

bool MonsterTruckController::chassisTouching() const {
    return chassisContactStep != 0 && chassisContactStep == scene().extension<PhysicsScene>().world().stepCount();
}

bool MonsterTruckController::airborne() const {
    if (chassisTouching()) return false;
    for (size_t i = 0; i < wheelJoints.size(); ++i)
        if (const Wheel* wheel = wheelOn(i); wheel && wheel->grounded) return false;
    return true;
}

void MonsterTruckController::onCollisionStay(const Collision& c) {
    stampChassisContact();
    const std::string& tag = c.other->tag;
    collides = tag == "Gravel" || tag == "Untagged" || tag.empty();
}

void MonsterTruckController::onCollisionExit(const Collision&) {
    if (rb) rb->body().setCenterOfMass(vec3(0));
}

// Race checkpoints. Only the shown one is a live trigger, so they are passed in order; the
// run hears of the last one.
void MonsterTruckController::onTriggerEnter(GameObject& other) {
    passCheckpoint(other);
    pickUp(other);
}

void MonsterTruckController::passCheckpoint(const GameObject& other) {
    if (other.name != "CHECKPOINT(Clone)") return;
    std::vector<Transform*>& list = checkPoints;
    const vec3 at = other.transform().position();
    auto isHere = [&](const Transform* t) {
        const vec3 d = t->position() - at;
        return glm::dot(d, d) < 1e-10f;
    };
    if (list.empty()) return;
    if (isHere(list.back())) {
        report(TruckEvent::LastCheckpoint);
        return;
    }
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (isHere(list[i])) {
            list[i]->gameObject().setActive(false);
            list[i + 1]->gameObject().setActive(true);
            return;
        }
}

// Fuel cans and money on the road; the pick-up plays its own collect animation. Once the run
// is over nothing more is taken: the reward has been paid.
void MonsterTruckController::pickUp(const GameObject& other) {
    if (const RunContract* run = RunContract::of(scene()); run && run->hasEnded()) return;
    if (other.name == "Refuel(Clone)") {
        Log::info("REFILLED");
        fuelAmount = 100;
        ++refuels;
    }
    if (other.name == "Credit(Clone)") collectedCredits += 100;
}

void MonsterTruckController::reset() {
    if (!rb) return; // a broken template, already reported at awake
    Transform& t = transform();
    t.setPosition(t.position() + vec3(0, 1, 0));
    const vec3 forward = t.forward();
    t.setRotation(glm::angleAxis(std::atan2(forward.x, forward.z), vec3(0, 1, 0)));
    rb->setVelocity(vec3(0));
    if (auto* tricks = gameObject().getComponent<TrickDetector>()) {
        tricks->shouldDetect = false;
        tricks->resetting = true;
    }
    Log::info("RESET");
}

} // namespace cf
