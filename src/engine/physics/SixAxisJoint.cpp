/*
 * Drives a six-axis Bullet constraint from motions, limits and spring drives kept per degree of
 * freedom: 0 to 2 are linear X, Y, Z in metres, 3 to 5 angular X, Y, Z. Setters store the value
 * and send it on through applyMotion() or applyDrive(), converting degrees to radians on the way.
 * Drives with a finite force cap are scaled again in beforeSubstep(), which has to run ahead of
 * each Bullet step for the cap to hold.
 */
#include "engine/physics/SixAxisJoint.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/detail/JointImpl.h"

namespace cf {

namespace {

// Guards the array indexing against values cast to JointAxis from outside 0..2. Setters then do
// nothing, while getters return a fallback: Locked, or the X drive.
bool validAxis(JointAxis axis) {
    const int i = static_cast<int>(axis);
    if (i >= 0 && i < 3) return true;
    Log::error("physics: joint axes are X, Y or Z");
    return false;
}

int index(JointAxis axis) { return static_cast<int>(axis); }

} // namespace

SixAxisJoint::SixAxisJoint(PhysicsWorld& world, RigidBody& bodyA, RigidBody* bodyB,
                           const glm::vec3& anchor, const glm::vec3& axis,
                           const glm::vec3& secondaryAxis)
    : Joint(world, bodyA, bodyB, anchor, axis, secondaryAxis) {
    // The joint starts as a rigid connection; callers open the axes they want.
    motion_.fill(JointMotion::Locked);
    for (int dof = 0; dof < 6; ++dof) applyMotion(dof);
}

void SixAxisJoint::setLinearMotion(JointAxis axis, JointMotion motion) {
    if (!validAxis(axis)) return;
    motion_[index(axis)] = motion;
    applyMotion(index(axis));
}

JointMotion SixAxisJoint::linearMotion(JointAxis axis) const {
    return validAxis(axis) ? motion_[index(axis)] : JointMotion::Locked;
}

void SixAxisJoint::setAngularMotion(JointAxis axis, JointMotion motion) {
    if (!validAxis(axis)) return;
    motion_[3 + index(axis)] = motion;
    applyMotion(3 + index(axis));
}

JointMotion SixAxisJoint::angularMotion(JointAxis axis) const {
    return validAxis(axis) ? motion_[3 + index(axis)] : JointMotion::Locked;
}

void SixAxisJoint::setLinearLimit(float metres) {
    // One limit serves all three linear axes, symmetric about zero, but only those set to Limited
    // use it. Negative values become 0.
    linearLimit_ = std::max(0.0f, metres);
    for (int dof = 0; dof < 3; ++dof) applyMotion(dof);
}

float SixAxisJoint::linearLimit() const { return linearLimit_; }

void SixAxisJoint::setAngularLimits(JointAxis axis, float lowDeg, float highDeg) {
    if (!validAxis(axis)) return;
    // The two angles may come in either order; 30 and -10 are stored as low -10, high 30. Bullet
    // would read a low above the high as a free axis.
    lowAngle_[index(axis)] = std::min(lowDeg, highDeg);
    highAngle_[index(axis)] = std::max(lowDeg, highDeg);
    applyMotion(3 + index(axis));
}

void SixAxisJoint::setTargetPosition(const glm::vec3& metres) {
    targetPosition_ = metres;
    for (int dof = 0; dof < 3; ++dof) applyDrive(dof, 1);
    impl().wake();
}

glm::vec3 SixAxisJoint::targetPosition() const { return targetPosition_; }

void SixAxisJoint::setTargetAngles(const glm::vec3& degrees) {
    targetAngles_ = degrees;
    for (int dof = 3; dof < 6; ++dof) applyDrive(dof, 1);
    impl().wake();
}

glm::vec3 SixAxisJoint::targetAngles() const { return targetAngles_; }

void SixAxisJoint::setDrive(int dof, const JointDrive& drive) {
    drives_[dof] = drive;
    applyDrive(dof, 1);
    impl().wake();
}

void SixAxisJoint::setLinearDrive(JointAxis axis, const JointDrive& drive) {
    if (validAxis(axis)) setDrive(index(axis), drive);
}

const JointDrive& SixAxisJoint::linearDrive(JointAxis axis) const {
    return drives_[validAxis(axis) ? index(axis) : 0];
}

void SixAxisJoint::setAngularDrive(JointAxis axis, const JointDrive& drive) {
    if (validAxis(axis)) setDrive(3 + index(axis), drive);
}

void SixAxisJoint::setAngularDrive(const JointDrive& drive) {
    for (int dof = 3; dof < 6; ++dof) setDrive(dof, drive);
}

const JointDrive& SixAxisJoint::angularDrive(JointAxis axis) const {
    return drives_[3 + (validAxis(axis) ? index(axis) : 0)];
}

void SixAxisJoint::applyMotion(int dof) {
    // Without a Bullet constraint the setting just stays in the members.
    auto* c = impl().bt();
    if (c == nullptr) return;
    switch (motion_[dof]) {
    case JointMotion::Locked: c->setLimit(dof, 0, 0); break;
    case JointMotion::Free: c->setLimit(dof, 1, -1); break; // lower above upper: free
    case JointMotion::Limited:
        if (dof < 3) {
            c->setLimit(dof, -linearLimit_, linearLimit_);
        } else {
            c->setLimit(dof, glm::radians(lowAngle_[dof - 3]), glm::radians(highAngle_[dof - 3]));
        }
        break;
    }
    // Whether the spring is on depends on the motion, so the drive must be set again whenever the
    // motion changes.
    applyDrive(dof, 1);
    impl().wake();
}

// Always starts from the stored drive, so scales from successive substeps do not build up. It does
// not wake the bodies, which lets beforeSubstep() call it without keeping them from sleeping;
// setters wake them separately.
void SixAxisJoint::applyDrive(int dof, float scale) {
    auto* c = impl().bt();
    if (c == nullptr) return;
    const JointDrive& drive = drives_[dof];
    const bool on = motion_[dof] != JointMotion::Locked &&
                    (drive.positionSpring > 0 || drive.positionDamper > 0);
    c->enableSpring(dof, on);
    // false: Bullet would otherwise cap stiff springs at m / (16 dt²) without a word.
    c->setStiffness(dof, std::max(0.0f, drive.positionSpring) * scale, false);
    c->setDamping(dof, std::max(0.0f, drive.positionDamper) * scale, false);
    const float target = dof < 3 ? targetPosition_[dof] : glm::radians(targetAngles_[dof - 3]);
    c->setEquilibriumPoint(dof, target);
}

void SixAxisJoint::beforeSubstep() {
    // Bullet's springs know no force cap: scale the spring down for this substep instead.
    auto* c = impl().bt();
    bool measured = false;
    for (int dof = 0; dof < 6; ++dof) {
        const JointDrive& drive = drives_[dof];
        // Uncapped drives keep the full strength their setter applied, and locked axes have no
        // spring running.
        if (!std::isfinite(drive.maximumForce) || motion_[dof] == JointMotion::Locked) continue;
        if (!measured) {
            // The position and angle getters below return values cached by this call, so it must
            // come first; once per substep is enough for all axes.
            c->calculateTransforms();
            measured = true;
        }
        float error = 0;
        float speed = 0;
        if (dof < 3) {
            error = targetPosition_[dof] - c->getRelativePivotPosition(dof);
            speed = impl().linearVelocity(dof);
        } else {
            error = glm::radians(targetAngles_[dof - 3]) - c->getAngle(dof - 3);
            speed = impl().relativeAngularVelocity().dot(impl().axisWorld(dof - 3));
        }
        // Estimates what the spring and damper would exert now, from the current error and speed.
        const float force = std::abs(drive.positionSpring * error - drive.positionDamper * speed);
        const float maximum = std::max(0.0f, drive.maximumForce);
        // Stiffness and damping shrink together: a spring of 1000 with an error of 0.5 and no
        // speed wants 500, so a cap of 100 gives scale 0.2, and 200 · 0.5 = 100. A force of 0
        // takes the other branch, so there is no division by zero.
        applyDrive(dof, force > maximum ? maximum / force : 1.0f);
    }
}

} // namespace cf
