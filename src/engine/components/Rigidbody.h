#pragma once
#include "engine/core/Component.h"
#include "engine/physics/RigidBody.h"

#include <memory>
#include <optional>

namespace cf {

// A simulated body moving its object. The object's transform and the body agree at every
// physics step: moving the transform from code teleports the body (kinematic bodies travel
// there, pushing what is in the way), and the body's motion is written back to the transform,
// smoothed between steps so that frames faster than the step do not judder.
class Rigidbody : public Component {
public:
    RigidBodySettings settings;
    bool interpolate = true;
    std::optional<vec3> centerOfMassOverride; // body axes, m

    void configure(const Fields& f) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The body, made at the object's pose on first use (colliders and joints may need it
    // before this component's own awake).
    RigidBody& body();

    vec3 velocity() { return body().velocity(); }
    void setVelocity(const vec3& v) { body().setVelocity(v); }
    vec3 angularVelocity() { return body().angularVelocity(); }
    bool isKinematic() { return body().isKinematic(); }
    void setKinematic(bool kinematic) { body().setKinematic(kinematic); }
    void addForce(const vec3& force, ForceMode mode = ForceMode::Force) { body().addForce(force, mode); }
    void addRelativeTorque(const vec3& torque, ForceMode mode = ForceMode::Force) {
        body().addTorque(torque, mode, Space::Local);
    }

private:
    friend class PhysicsScene;
    std::unique_ptr<RigidBody> body_;
    int depth_ = 0; // in the hierarchy, so parents are written before their children
    // The pose last written to the transform, to tell code's moves from the body's own.
    vec3 writtenPosition_{0};
    quat writtenRotation_{1, 0, 0, 0};
    uint64_t writtenStamp_ = 0; // the transform's pose stamp when it last matched the above
    // The body's pose before and after the last step, for smoothing.
    vec3 fromPosition_{0}, toPosition_{0};
    quat fromRotation_{1, 0, 0, 0}, toRotation_{1, 0, 0, 0};
};

} // namespace cf
