#pragma once
#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include "engine/physics/Collider.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/ObjectOwner.h"

namespace cf::detail {

struct WorldImpl;

struct ColliderShape {
    std::vector<btScalar> vertices; // triangle meshes keep their data here
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btTriangleInfoMap> edges;
    std::unique_ptr<btCollisionShape> shape; // last: destroyed before the data it reads
};

// Where a collider lives in Bullet: a child of its body's compound (solid on a body) or an
// object of its own (static, or a trigger riding on its body).
struct ColliderImpl {
    enum class Placement { None, Child, Object };

    ColliderImpl(Collider& owner, WorldImpl& world, std::unique_ptr<ColliderShape> shape,
                 const ColliderSettings& settings);

    void place();
    void unplace();
    // The pose within the body's Bullet frame (centre of mass) or the world.
    btTransform localTransform() const { return toBt(position, rotation); }
    btTransform worldTransform() const;
    void follow(); // moves a riding trigger object to its body
    void refreshTag();

    Collider& owner;
    WorldImpl& world;
    std::unique_ptr<ColliderShape> shape;
    uint32_t id;
    RigidBody* body;
    glm::vec3 position;
    glm::quat rotation;
    bool enabled = true;
    bool trigger;
    PhysicsMaterial material;
    int layer;
    uint64_t userData;
    Placement placement = Placement::None;
    std::unique_ptr<btCollisionObject> object;
    ObjectOwner tag;
};

// The collider a contact or ray hit on `object` belongs to; `childIndex` is Bullet's
// compound child index for bodies.
Collider* colliderOf(const btCollisionObject& object, int childIndex);
// The collider behind a contact-callback wrapper (the wrapper holds the child shape).
Collider* colliderOf(const btCollisionObjectWrapper& wrapper);

} // namespace cf::detail
