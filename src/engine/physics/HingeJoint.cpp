/*
 * Drives the one free angle of a hinge through Bullet's six-axis constraint, with optional motor,
 * spring, limits and brake. Setters store their values first and then push them to the constraint,
 * waking the bodies so that the change takes effect. Once a connected body is destroyed the
 * constraint is gone: the setters then only store, and the angle and velocity read as zero.
 * Degrees are used on the outside, radians towards Bullet.
 */
#include "engine/physics/HingeJoint.h"

#include <cmath>

#include "engine/physics/detail/JointImpl.h"

namespace cf {

namespace {

constexpr int hingeDof = 3; // Bullet's angular x: the hinge axis

// Only has to differ clearly in direction from the axis, since the joint frame removes the
// parallel part. An axis of (0, 1, 0) gives (1, 0, 0); an axis of (1, 0, 0) gives (0, 1, 0).
glm::vec3 anyPerpendicular(const glm::vec3& axis) {
    return std::abs(axis.y) < 0.9f * glm::length(axis) ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
}

} // namespace

HingeJoint::HingeJoint(PhysicsWorld& world, RigidBody& bodyA, RigidBody* bodyB,
                       const glm::vec3& anchor, const glm::vec3& axis)
    : Joint(world, bodyA, bodyB, anchor, axis, anyPerpendicular(axis)) {
    // The base class leaves all six axes locked; with no limits set yet, this call frees the hinge
    // angle.
    applyLimits();
}

void HingeJoint::setUseMotor(bool useMotor) {
    useMotor_ = useMotor;
    applyMotor(useMotor);
}

bool HingeJoint::usesMotor() const { return useMotor_; }

void HingeJoint::setMotor(const HingeMotor& motor) {
    motor_ = motor;
    // The clamped force is what motor() returns, whereas setSpring stores its values as given and
    // clamps only what Bullet receives.
    motor_.force = std::max(0.0f, motor.force);
    applyMotor(useMotor_);
}

const HingeMotor& HingeJoint::motor() const { return motor_; }

void HingeJoint::applyMotor(bool enabled) {
    auto* c = impl().bt();
    if (c == nullptr) return;
    c->enableMotor(hingeDof, enabled);
    // Bullet drives A relative to B; the API speaks of B relative to A.
    c->setTargetVelocity(hingeDof, -glm::radians(motor_.targetVelocity));
    c->setMaxMotorForce(hingeDof, motor_.force);
    impl().wake();
}

void HingeJoint::setUseSpring(bool useSpring) {
    useSpring_ = useSpring;
    // Passes the stored spring again, because setSpring also hands over the switch.
    setSpring(spring_);
}

bool HingeJoint::usesSpring() const { return useSpring_; }

void HingeJoint::setSpring(const HingeSpring& spring) {
    spring_ = spring;
    auto* c = impl().bt();
    if (c == nullptr) return;
    c->enableSpring(hingeDof, useSpring_);
    // false: Bullet would otherwise cap stiff springs silently.
    c->setStiffness(hingeDof, std::max(0.0f, spring.spring), false);
    c->setDamping(hingeDof, std::max(0.0f, spring.damper), false);
    c->setEquilibriumPoint(hingeDof, glm::radians(spring.targetPosition));
    impl().wake();
}

const HingeSpring& HingeJoint::spring() const { return spring_; }

void HingeJoint::setUseLimits(bool useLimits) {
    useLimits_ = useLimits;
    applyLimits();
}

bool HingeJoint::usesLimits() const { return useLimits_; }

void HingeJoint::setLimits(const HingeLimits& limits) {
    limits_ = limits;
    applyLimits();
}

const HingeLimits& HingeJoint::limits() const { return limits_; }

void HingeJoint::setSpinLocked(bool locked) {
    // Locking twice must keep the first angle; reading it again would let the hinge creep by
    // whatever it had drifted.
    if (locked == spinLocked_) return;
    spinLocked_ = locked;
    if (locked) lockAngle_ = glm::radians(angle());
    applyLimits();
}

bool HingeJoint::isSpinLocked() const { return spinLocked_; }

// The brake wins over the limits and leaves limits_ untouched, so releasing it brings them back.
void HingeJoint::applyLimits() {
    auto* c = impl().bt();
    if (c == nullptr) return;
    if (spinLocked_) {
        c->setLimit(hingeDof, lockAngle_, lockAngle_);
    } else if (useLimits_) {
        c->setLimit(hingeDof, glm::radians(limits_.min), glm::radians(limits_.max));
    } else {
        c->setLimit(hingeDof, 1, -1); // lower above upper: free
    }
    impl().wake();
}

float HingeJoint::angle() const {
    auto* c = impl().bt();
    if (c == nullptr) return 0;
    // Refreshes the constraint's cached frames from the current body poses before the angle is
    // read.
    c->calculateTransforms();
    // Angles are counted from 0 here, while limits and motors count the three linear axes first;
    // both 0 and hingeDof mean the hinge axis.
    return glm::degrees(c->getAngle(0));
}

float HingeJoint::velocity() const {
    if (impl().bt() == nullptr) return 0;
    return glm::degrees(impl().relativeAngularVelocity().dot(impl().axisWorld(0)));
}

void HingeJoint::beforeSubstep() {
    if (!useMotor_ || !motor_.freeSpin) return;
    const float target = motor_.targetVelocity;
    const float now = velocity();
    // With a target of 360 deg/s, a hinge at 400 is ahead and runs without the motor, while at 300
    // it is driven. A target of 0 counts as ahead at any speed, so a free-spinning motor then does
    // nothing.
    const bool ahead = (target >= 0 && now >= target) || (target <= 0 && now <= target);
    impl().bt()->enableMotor(hingeDof, !ahead);
}

} // namespace cf
