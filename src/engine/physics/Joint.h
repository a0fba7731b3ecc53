#pragma once
#include <memory>

#include <glm/vec3.hpp>

namespace cf {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct JointImpl;
}

// A constraint between body A and body B (or the world when B is null). The joint frame
// sits at `anchor` in A's axes (m): x along `axis`, y along `secondaryAxis` made
// perpendicular, z = x × y. B's frame is fixed where A's frame is at creation, so a joint
// starts relaxed. Connected bodies do not collide with each other.
class Joint {
public:
    virtual ~Joint();
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    RigidBody* bodyA() const; // null once the body was destroyed
    RigidBody* bodyB() const;
    glm::vec3 anchor() const; // m, A's axes
    glm::vec3 axis() const;   // unit, A's axes

    // Offset of B's frame from A's frame in A's joint axes (m); rises as B moves along +x/+y/+z.
    glm::vec3 relativePosition() const;
    // Rotation of B's frame relative to A's frame as x, y, z Euler angles (deg).
    glm::vec3 relativeAngles() const;

    // Engine-internal: the module's own sources reach Bullet through this.
    detail::JointImpl& impl() const { return *impl_; }

protected:
    // Runs before every Bullet substep, for settings that Bullet cannot hold by itself.
    virtual void beforeSubstep() {}
    Joint(PhysicsWorld& world, RigidBody& bodyA, RigidBody* bodyB, const glm::vec3& anchor,
          const glm::vec3& axis, const glm::vec3& secondaryAxis);

private:
    friend struct detail::JointImpl;
    std::unique_ptr<detail::JointImpl> impl_;
};

} // namespace cf
