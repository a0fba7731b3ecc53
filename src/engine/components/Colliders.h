#pragma once
#include "engine/components/MeshRenderer.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

#include <memory>
#include <optional>
#include <vector>

namespace cf {

class PhysicsWorld;
class Rigidbody;

// A shape of the object for the physics world. It belongs to the nearest Rigidbody at or
// above its object, or is static when there is none. Contacts reach the components of the
// collider's object and of its body's object.
class ColliderComponent : public Component {
public:
    bool isTrigger = false;
    PhysicsMaterial material;
    vec3 center{0}; // object axes, m

    void configure(const Fields& f) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Makes the shape again at the object's present scale (a prop scaled after it woke), or
    // from a mesh handed over since. Nothing to do before awake: the shape is made then.
    void rebuild();

    Collider* collider() { return collider_.get(); }
    Rigidbody* attachedRigidbody() const { return rigidbody_; }
    static ColliderComponent* of(const Collider* collider);

protected:
    virtual std::unique_ptr<Collider> makeCollider(PhysicsWorld& world, const ColliderSettings& settings) = 0;
    // The object's scale along each axis, which sizes the shape.
    vec3 worldScale() const;

private:
    friend class PhysicsScene;
    void place();
    std::unique_ptr<Collider> collider_;
    bool woken_ = false; // awake ran, even if it could make no shape
    Rigidbody* rigidbody_ = nullptr;
    // A static collider's pose last given to the world, to follow moves of its transform.
    vec3 placedPosition_{0};
    quat placedRotation_{1, 0, 0, 0};
    uint64_t placedStamp_ = 0; // the transform's pose stamp when last compared with the above
};

class BoxColliderComponent : public ColliderComponent {
public:
    vec3 size{1};
    void configure(const Fields& f) override;

protected:
    std::unique_ptr<Collider> makeCollider(PhysicsWorld& world, const ColliderSettings& settings) override;
};

class SphereColliderComponent : public ColliderComponent {
public:
    float radius = 0.5f;
    void configure(const Fields& f) override;
    void setRadius(float metres);

protected:
    std::unique_ptr<Collider> makeCollider(PhysicsWorld& world, const ColliderSettings& settings) override;
};

// Triangles from a "mesh" of its own, else the object's MeshRenderer, or from setMesh
// (generated roads and floors). A mesh of its own lets a detailed prop collide as a coarser
// shape: every triangle near a body costs a contact test each step.
class MeshColliderComponent : public ColliderComponent {
public:
    bool convex = false;
    void configure(const Fields& f) override;
    bool hasOwnMesh() const { return ownShape_.has_value(); }
    // The collision mesh's vertices in the object's axes, unscaled; empty before awake.
    const std::vector<vec3>& vertices() const { return vertices_; }
    // Before awake or after it (the shape is made again). A generator's mesh may be empty for
    // a while, a road without length: there is no collider then, and no complaint.
    void setMesh(std::vector<vec3> vertices, std::vector<uint32_t> indices);
    // The same triangles with their vertices moved (a dent); the shape is refitted in place.
    void moveVertices(std::vector<vec3> vertices);

protected:
    std::unique_ptr<Collider> makeCollider(PhysicsWorld& world, const ColliderSettings& settings) override;

private:
    std::optional<MeshShape> ownShape_;
    std::vector<vec3> vertices_;
    std::vector<uint32_t> indices_;
    bool meshFromCode_ = false;
};

} // namespace cf
