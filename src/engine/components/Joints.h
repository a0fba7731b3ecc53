#pragma once
#include "engine/core/Component.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/SixAxisJoint.h"

#include <memory>

namespace cf {

class Rigidbody;

// A joint from this object's body to `connectedBody` (the world when empty). The anchor
// and axes are in this object's axes; the joint is made where the bodies stand at awake.
class JointComponent : public Component {
public:
    Rigidbody* connectedBody = nullptr;
    vec3 anchor{0};
    vec3 axis{1, 0, 0};
    vec3 secondaryAxis{0, 1, 0};

    void configure(const Fields& f) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    virtual std::unique_ptr<Joint> makeJoint(RigidBody& own, RigidBody* connected) = 0;
    Joint* joint() const { return joint_.get(); }

private:
    std::unique_ptr<Joint> joint_;
};

class HingeJointComponent : public JointComponent {
public:
    void configure(const Fields& f) override;

    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool use);
    const HingeMotor& motor() const { return motor_; }
    void setMotor(const HingeMotor& motor);
    bool useSpring() const { return useSpring_; }
    void setUseSpring(bool use);
    const HingeSpring& spring() const { return spring_; }
    void setSpring(const HingeSpring& spring);
    // Holds the connected bodies' relative spin where it is (the wheel brake).
    void setSpinLocked(bool locked);
    bool isSpinLocked() const;
    float angle() const;    // deg
    float velocity() const; // deg/s

protected:
    std::unique_ptr<Joint> makeJoint(RigidBody& own, RigidBody* connected) override;

private:
    HingeJoint* hinge() const { return static_cast<HingeJoint*>(joint()); }
    HingeMotor motor_;
    HingeSpring spring_;
    HingeLimits limits_;
    bool useMotor_ = false, useSpring_ = false, useLimits_ = false;
};

class SixAxisJointComponent : public JointComponent {
public:
    void configure(const Fields& f) override;

    const JointDrive& linearDrive(JointAxis axis) const { return drives_[index(axis)]; }
    void setLinearDrive(JointAxis axis, const JointDrive& drive);
    const JointDrive& angularDrive(JointAxis axis) const { return drives_[3 + index(axis)]; }
    void setAngularDrive(JointAxis axis, const JointDrive& drive);
    vec3 relativePosition() const; // m, joint axes
    vec3 relativeAngles() const;   // deg

protected:
    std::unique_ptr<Joint> makeJoint(RigidBody& own, RigidBody* connected) override;

private:
    static int index(JointAxis axis) { return static_cast<int>(axis); }
    SixAxisJoint* sixAxis() const { return static_cast<SixAxisJoint*>(joint()); }
    std::array<JointMotion, 6> motion_{}; // linear x, y, z, angular x, y, z
    std::array<JointDrive, 6> drives_{};
    float linearLimit_ = 0;
    std::array<vec2, 3> angularLimits_{}; // deg, low and high
    vec3 targetPosition_{0};              // m, where the linear drives pull
};

} // namespace cf
