#pragma once
#include "engine/physics/Joint.h"

namespace cf {

// Rotation of B relative to A about the axis: positive values turn B positively about the
// axis (right-hand rule in Bullet's maths) as seen from A. With no B the world is B, so a
// positive motor turns A negatively about the axis in the world.
struct HingeMotor {
    float targetVelocity = 0; // deg/s
    float force = 0;          // N·m, the most torque the motor may use
    bool freeSpin = false;    // only drives, never brakes a hinge already faster than the target
};

struct HingeSpring {
    float spring = 0;         // N·m/rad
    float damper = 0;         // N·m·s/rad
    float targetPosition = 0; // deg
};

struct HingeLimits {
    float min = 0; // deg, -180..180
    float max = 0; // deg, -180..180
};

// One rotational freedom about the axis; everything else is locked.
class HingeJoint : public Joint {
public:
    HingeJoint(PhysicsWorld& world, RigidBody& bodyA, RigidBody* bodyB, const glm::vec3& anchor,
               const glm::vec3& axis);

    void setUseMotor(bool useMotor);
    bool usesMotor() const;
    void setMotor(const HingeMotor& motor);
    const HingeMotor& motor() const;

    void setUseSpring(bool useSpring);
    bool usesSpring() const;
    void setSpring(const HingeSpring& spring);
    const HingeSpring& spring() const;

    void setUseLimits(bool useLimits);
    bool usesLimits() const;
    void setLimits(const HingeLimits& limits);
    const HingeLimits& limits() const;

    // Brake: holds B's rotation about the axis relative to A where it is now.
    void setSpinLocked(bool locked);
    bool isSpinLocked() const;

    float angle() const;    // deg, B relative to A
    float velocity() const; // deg/s, B relative to A

private:
    void beforeSubstep() override;
    void applyLimits();
    void applyMotor(bool enabled);

    HingeMotor motor_;
    HingeSpring spring_;
    HingeLimits limits_;
    bool useMotor_ = false;
    bool useSpring_ = false;
    bool useLimits_ = false;
    bool spinLocked_ = false;
    float lockAngle_ = 0; // rad
};

} // namespace cf
