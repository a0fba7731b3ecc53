#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace cf {

class PhysicsWorld;
namespace detail {
struct BodyImpl;
}

struct RigidBodySettings {
    float mass = 1; // kg
    // Unity-like drag: each substep of dt seconds scales the velocity by 1 / (1 + drag·dt).
    float linearDrag = 0;     // 1/s
    float angularDrag = 0.05f; // 1/s
    bool kinematic = false;
    bool useGravity = true;
    bool canSleep = true;
    uint32_t freeze = Freeze::None;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    uint64_t userData = 0;
};

// A simulated body. Its pose is the pose of the object it moves (the centre of mass is an
// internal offset). Colliders attached to it give it shape, volume-weighted mass
// distribution and inertia; a body without colliders gets inertia (1, 1, 1) kg·m².
class RigidBody {
public:
    RigidBody(PhysicsWorld& world, const RigidBodySettings& settings = {});
    ~RigidBody();
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;

    PhysicsWorld& world() const;

    glm::vec3 position() const; // m, world
    glm::quat rotation() const;
    // Teleports (no velocity change, no push on the way) and wakes the body.
    void setPose(const glm::vec3& position, const glm::quat& rotation);
    void setPosition(const glm::vec3& position);
    void setRotation(const glm::quat& rotation);
    // Kinematic bodies travel to this pose over the next step, pushing dynamic bodies on
    // the way; dynamic bodies teleport.
    void moveTo(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 velocity() const; // m/s of the centre of mass
    void setVelocity(const glm::vec3& velocity);
    glm::vec3 angularVelocity() const; // rad/s, world axes
    void setAngularVelocity(const glm::vec3& angularVelocity);
    glm::vec3 pointVelocity(const glm::vec3& worldPoint) const; // m/s

    void setMass(float kg);
    float mass() const; // kg
    void setLinearDrag(float perSecond);
    float linearDrag() const;
    void setAngularDrag(float perSecond);
    float angularDrag() const;

    // Moves the centre of mass to `local` (m, body axes) without moving the body.
    void setCenterOfMass(const glm::vec3& local);
    // Back to the volume-weighted centre of the attached colliders.
    void resetCenterOfMass();
    glm::vec3 centerOfMass() const;      // m, body axes
    glm::vec3 worldCenterOfMass() const; // m, world
    glm::vec3 inertia() const;           // kg·m² about the centre of mass, body axes

    // A disabled body leaves the simulation (no contacts, no motion) until enabled again.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setKinematic(bool kinematic);
    bool isKinematic() const;
    void setUseGravity(bool useGravity);
    bool usesGravity() const;
    void setFreeze(uint32_t flags); // Freeze:: bits
    uint32_t freeze() const;

    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force,
                  Space space = Space::World);
    // Torque modes: Force N·m, Impulse N·m·s, Acceleration rad/s², VelocityChange rad/s.
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force,
                   Space space = Space::World);
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPosition,
                            ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();
    void setCanSleep(bool canSleep);

    void setUserData(uint64_t userData);
    uint64_t userData() const;
    const std::vector<Collider*>& colliders() const;

    // Engine-internal: the module's own sources reach Bullet through this.
    detail::BodyImpl& impl() const { return *impl_; }

private:
    std::unique_ptr<detail::BodyImpl> impl_;
};

} // namespace cf
