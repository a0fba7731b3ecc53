/*
 * Reads joint settings from the scene's fields and makes the physics joint when the component
 * wakes. The base class handles the bodies, the enabling and the lifetime; each subclass supplies
 * the joint through makeJoint. The setters for motor, spring and drives store the value and pass
 * it on if the joint exists, so they work before awake as well as after. Getters for these
 * settings read the stored copy, while angles, velocity and relative pose come from the joint and
 * read as zero without one.
 */
#include "engine/components/Joints.h"

#include "engine/components/Rigidbody.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace cf {
namespace {

// Shared by the linear and the angular motions of the six-axis joint.
const auto motions = {std::pair{"locked", JointMotion::Locked}, std::pair{"limited", JointMotion::Limited},
                      std::pair{"free", JointMotion::Free}};

// Takes the present drive by value and overwrites only what the fields name, so a partial entry
// keeps the other settings.
JointDrive readDrive(const Fields& f, JointDrive drive) {
    drive.positionSpring = f.getFloat("positionSpring", drive.positionSpring);
    drive.positionDamper = f.getFloat("positionDamper", drive.positionDamper);
    drive.maximumForce = f.getFloat("maximumForce", drive.maximumForce);
    return drive;
}

} // namespace

void JointComponent::configure(const Fields& f) {
    connectedBody = f.component<Rigidbody>("connectedBody");
    // An absent connectedBody means the world, so only a name that leads to no Rigidbody is an
    // error.
    if (f.has("connectedBody") && !connectedBody) f.fail("connectedBody", "names no object with a Rigidbody");
    anchor = f.getVec3("anchor", anchor);
    axis = f.getVec3("axis", axis);
    // Only the six-axis joint uses this; the hinge is made from the anchor and the first axis.
    secondaryAxis = f.getVec3("secondaryAxis", secondaryAxis);
    if (!gameObject().getComponent<Rigidbody>()) f.fail("connectedBody", "the joint's own object has no Rigidbody");
}

// Relies on the object having a Rigidbody, which configure checks. A null second body stands for
// the world.
void JointComponent::awake() {
    RigidBody& own = gameObject().getComponent<Rigidbody>()->body();
    joint_ = makeJoint(own, connectedBody ? &connectedBody->body() : nullptr);
}

void JointComponent::onEnable() {
    if (joint_) joint_->setEnabled(true);
}

void JointComponent::onDisable() {
    if (joint_) joint_->setEnabled(false);
}

// Destroys the joint and leaves the pointer null, which the later calls test for.
void JointComponent::onDestroy() { joint_.reset(); }

// The use flags are separate from the values, so a motor, spring or limit can be described here
// and left off.
void HingeJointComponent::configure(const Fields& f) {
    JointComponent::configure(f);
    useMotor_ = f.getBool("useMotor", useMotor_);
    const Fields m = f.sub("motor");
    motor_.targetVelocity = m.getFloat("targetVelocity", motor_.targetVelocity);
    motor_.force = m.getFloat("force", motor_.force);
    motor_.freeSpin = m.getBool("freeSpin", motor_.freeSpin);
    useSpring_ = f.getBool("useSpring", useSpring_);
    const Fields s = f.sub("spring");
    spring_.spring = s.getFloat("spring", spring_.spring);
    spring_.damper = s.getFloat("damper", spring_.damper);
    spring_.targetPosition = s.getFloat("targetPosition", spring_.targetPosition);
    useLimits_ = f.getBool("useLimits", useLimits_);
    const Fields l = f.sub("limits");
    limits_.min = l.getFloat("min", limits_.min);
    limits_.max = l.getFloat("max", limits_.max);
}

// Must return a HingeJoint, because hinge() casts the base pointer to that type statically. Limits
// reach the joint only here, as they have no setter.
std::unique_ptr<Joint> HingeJointComponent::makeJoint(RigidBody& own, RigidBody* connected) {
    auto joint = std::make_unique<HingeJoint>(own.world(), own, connected, anchor, axis);
    joint->setMotor(motor_);
    joint->setUseMotor(useMotor_);
    joint->setSpring(spring_);
    joint->setUseSpring(useSpring_);
    joint->setLimits(limits_);
    joint->setUseLimits(useLimits_);
    return joint;
}

void HingeJointComponent::setUseMotor(bool use) {
    useMotor_ = use;
    if (hinge()) hinge()->setUseMotor(use);
}

// Changes the values only; whether the motor runs is still up to setUseMotor.
void HingeJointComponent::setMotor(const HingeMotor& motor) {
    motor_ = motor;
    if (hinge()) hinge()->setMotor(motor);
}

void HingeJointComponent::setUseSpring(bool use) {
    useSpring_ = use;
    if (hinge()) hinge()->setUseSpring(use);
}

void HingeJointComponent::setSpring(const HingeSpring& spring) {
    spring_ = spring;
    if (hinge()) hinge()->setSpring(spring);
}

// The lock lives in the joint alone and is not stored here, so a call before awake has no effect
// and a new joint is not given it.
void HingeJointComponent::setSpinLocked(bool locked) {
    if (hinge()) hinge()->setSpinLocked(locked);
}

bool HingeJointComponent::isSpinLocked() const { return hinge() && hinge()->isSpinLocked(); }

float HingeJointComponent::angle() const { return hinge() ? hinge()->angle() : 0; }

float HingeJointComponent::velocity() const { return hinge() ? hinge()->velocity() : 0; }

// The arrays of six hold the linear axes at 0 to 2 and the angular ones at 3 to 5, so
// angularYMotion goes to motion_[4] and zDrive to drives_[2]. The name tables must stay in x, y, z
// order to match.
void SixAxisJointComponent::configure(const Fields& f) {
    JointComponent::configure(f);
    const char* linearNames[3] = {"xMotion", "yMotion", "zMotion"};
    const char* angularNames[3] = {"angularXMotion", "angularYMotion", "angularZMotion"};
    const char* linearDrives[3] = {"xDrive", "yDrive", "zDrive"};
    const char* angularDrives[3] = {"angularXDrive", "angularYDrive", "angularZDrive"};
    const char* limits[3] = {"angularXLimit", "angularYLimit", "angularZLimit"};
    for (int i = 0; i < 3; ++i) {
        motion_[i] = f.getChoice(linearNames[i], motions, motion_[i]);
        motion_[3 + i] = f.getChoice(angularNames[i], motions, motion_[3 + i]);
        drives_[i] = readDrive(f.sub(linearDrives[i]), drives_[i]);
        drives_[3 + i] = readDrive(f.sub(angularDrives[i]), drives_[3 + i]);
        angularLimits_[i] = f.getVec2(limits[i], angularLimits_[i]);
    }
    // A single distance is given to the joint for all its linear axes, unlike the angular limits,
    // which are kept per axis.
    linearLimit_ = f.getFloat("linearLimit", linearLimit_);
    targetPosition_ = f.getVec3("targetPosition", targetPosition_);
}

// Must return a SixAxisJoint, as sixAxis() casts to it statically. The linear limit and target
// position are passed on only here, so changing them after awake would need a setter that also
// reaches the joint.
std::unique_ptr<Joint> SixAxisJointComponent::makeJoint(RigidBody& own, RigidBody* connected) {
    auto joint = std::make_unique<SixAxisJoint>(own.world(), own, connected, anchor, axis, secondaryAxis);
    joint->setLinearLimit(linearLimit_);
    joint->setTargetPosition(targetPosition_);
    for (int i = 0; i < 3; ++i) {
        // Relies on the JointAxis values being 0, 1 and 2, in the order of the arrays.
        const auto a = static_cast<JointAxis>(i);
        // The pair is low, then high: an angularYLimit of (-30, 45) is passed as -30 and 45 on the
        // second pass.
        joint->setAngularLimits(a, angularLimits_[i].x, angularLimits_[i].y);
        joint->setLinearMotion(a, motion_[i]);
        joint->setAngularMotion(a, motion_[3 + i]);
        joint->setLinearDrive(a, drives_[i]);
        joint->setAngularDrive(a, drives_[3 + i]);
    }
    return joint;
}

void SixAxisJointComponent::setLinearDrive(JointAxis axis, const JointDrive& drive) {
    drives_[index(axis)] = drive;
    if (sixAxis()) sixAxis()->setLinearDrive(axis, drive);
}

void SixAxisJointComponent::setAngularDrive(JointAxis axis, const JointDrive& drive) {
    // Offset by 3 to reach the angular half: the axis with value 1 is stored in drives_[4], and
    // its linear drive in drives_[1] is untouched.
    drives_[3 + index(axis)] = drive;
    if (sixAxis()) sixAxis()->setAngularDrive(axis, drive);
}

// A zero result can also mean that there is no joint yet, or no longer one.
vec3 SixAxisJointComponent::relativePosition() const { return sixAxis() ? sixAxis()->relativePosition() : vec3(0); }

vec3 SixAxisJointComponent::relativeAngles() const { return sixAxis() ? sixAxis()->relativeAngles() : vec3(0); }

} // namespace cf
