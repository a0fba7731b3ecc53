#pragma once
#include <cstdint>
#include <memory>

#include "engine/physics/PhysicsTypes.h"

namespace cf {

class PhysicsWorld;
namespace detail {
struct ColliderImpl;
struct ColliderShape;
} // namespace detail

struct ColliderSettings {
    RigidBody* body = nullptr; // null = static
    // Relative to the body's pose when attached, the world pose when static.
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    bool trigger = false;
    PhysicsMaterial material{};
    int layer = 0; // 0..31
    uint64_t userData = 0;
};

// A shape in the world: static, or attached to a body. Triggers report overlaps and
// never push. The concrete shapes are in ColliderShapes.h.
class Collider {
public:
    virtual ~Collider();
    Collider(const Collider&) = delete;
    Collider& operator=(const Collider&) = delete;

    PhysicsWorld& world() const;
    uint32_t id() const; // unique within the world, increasing in creation order

    // Moves the collider to `body` (null = static, keeping its pose as the world pose).
    void attachTo(RigidBody* body);
    RigidBody* body() const;
    void setLocalPose(const glm::vec3& position, const glm::quat& rotation);
    glm::vec3 localPosition() const;
    glm::quat localRotation() const;
    glm::vec3 worldPosition() const;
    glm::quat worldRotation() const;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setTrigger(bool trigger);
    bool isTrigger() const;
    void setMaterial(const PhysicsMaterial& material);
    const PhysicsMaterial& material() const;
    void setLayer(int layer);
    int layer() const;
    void setUserData(uint64_t userData);
    uint64_t userData() const;

    // Engine-internal: the module's own sources reach Bullet through this.
    detail::ColliderImpl& impl() const { return *impl_; }

protected:
    Collider(PhysicsWorld& world, std::unique_ptr<detail::ColliderShape> shape,
             const ColliderSettings& settings);
    // Derived shapes call this after resizing their Bullet shape in place.
    void shapeChanged();
    detail::ColliderShape& shape() const;

private:
    std::unique_ptr<detail::ColliderImpl> impl_;
};

} // namespace cf
