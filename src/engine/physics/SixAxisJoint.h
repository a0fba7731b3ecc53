#pragma once
#include <array>
#include <limits>

#include "engine/physics/Joint.h"

namespace cf {

enum class JointMotion { Locked, Limited, Free };
enum class JointAxis { X = 0, Y = 1, Z = 2 };

// A spring pulling an axis towards its target. Linear: N/m, N·s/m, N. Angular: N·m/rad,
// N·m·s/rad, N·m. A drive with neither spring nor damper is off.
struct JointDrive {
    float positionSpring = 0;
    float positionDamper = 0;
    float maximumForce = std::numeric_limits<float>::infinity();
};

// Three linear and three angular freedoms, each locked, limited or free, with springs.
// All settings may be changed every step. Rotations use x, y, z Euler angles, so keep the
// y angle within ±90°.
class SixAxisJoint : public Joint {
public:
    SixAxisJoint(PhysicsWorld& world, RigidBody& bodyA, RigidBody* bodyB,
                 const glm::vec3& anchor, const glm::vec3& axis = {1, 0, 0},
                 const glm::vec3& secondaryAxis = {0, 1, 0});

    void setLinearMotion(JointAxis axis, JointMotion motion);
    JointMotion linearMotion(JointAxis axis) const;
    void setAngularMotion(JointAxis axis, JointMotion motion);
    JointMotion angularMotion(JointAxis axis) const;

    // Limited linear axes stay within ±metres of the anchor.
    void setLinearLimit(float metres);
    float linearLimit() const;
    // Limited angular axes stay within [lowDeg, highDeg].
    void setAngularLimits(JointAxis axis, float lowDeg, float highDeg);

    // Where the drives pull B's frame, relative to A's (m, joint axes / deg).
    void setTargetPosition(const glm::vec3& metres);
    glm::vec3 targetPosition() const;
    void setTargetAngles(const glm::vec3& degrees);
    glm::vec3 targetAngles() const;

    void setLinearDrive(JointAxis axis, const JointDrive& drive);
    const JointDrive& linearDrive(JointAxis axis) const;
    void setAngularDrive(JointAxis axis, const JointDrive& drive);
    // The same drive for all three rotations.
    void setAngularDrive(const JointDrive& drive);
    const JointDrive& angularDrive(JointAxis axis) const;

private:
    void beforeSubstep() override;
    void applyMotion(int dof);
    void setDrive(int dof, const JointDrive& drive);
    void applyDrive(int dof, float scale);

    // Bullet's order: 0..2 linear x, y, z, 3..5 angular x, y, z.
    std::array<JointMotion, 6> motion_{};
    std::array<float, 3> lowAngle_{}; // deg
    std::array<float, 3> highAngle_{};
    float linearLimit_ = 0; // m
    glm::vec3 targetPosition_{0};
    glm::vec3 targetAngles_{0};
    std::array<JointDrive, 6> drives_{}; // Bullet's order, as motion_
};

} // namespace cf
