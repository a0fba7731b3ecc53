/*
 * Turns collider components into shapes in the physics world. Waking looks for a Rigidbody, works
 * out the pose and asks the subclass for a shape through makeCollider. With a body the pose is
 * relative to it; without one it is a world pose, and the component registers with PhysicsScene so
 * that later moves can be followed. Scale is built into the shape, so a change of scale needs
 * rebuild. A mesh without triangles leaves no collider, and the other methods allow for that.
 */
#include "engine/components/Colliders.h"

#include "engine/components/MeshRenderer.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/ColliderShapes.h"

namespace cf {

void ColliderComponent::configure(const Fields& f) {
    isTrigger = f.getBool("isTrigger", isTrigger);
    center = f.getVec3("center", center);
    // Values left out of the material keep what the component already has, as each current value
    // is passed as the default.
    const Fields m = f.sub("material");
    material.friction = m.getFloat("friction", material.friction);
    material.restitution = m.getFloat("bounciness", material.restitution);
    const auto rules = {std::pair{"average", CombineRule::Average}, std::pair{"minimum", CombineRule::Minimum},
                        std::pair{"multiply", CombineRule::Multiply}, std::pair{"maximum", CombineRule::Maximum}};
    material.frictionCombine = m.getChoice("frictionCombine", rules, material.frictionCombine);
    material.restitutionCombine = m.getChoice("bounceCombine", rules, material.restitutionCombine);
}

// Reverses the cast in awake, which stores the component's address as the collider's user data.
// The result is valid only while that component lives.
ColliderComponent* ColliderComponent::of(const Collider* collider) {
    return collider ? reinterpret_cast<ColliderComponent*>(collider->userData()) : nullptr;
}

// Multiplies the local scales up the parent chain: a child at (-3, 1, 1) under a parent at (2, 1,
// 1) gives (6, 1, 1). The absolute value keeps a mirrored object's shape from getting a negative
// size.
vec3 ColliderComponent::worldScale() const {
    vec3 scale(1);
    for (const Transform* t = &transform(); t; t = t->parent()) scale *= t->localScale();
    return glm::abs(scale);
}

void ColliderComponent::awake() {
    // Set before the shape is made, so a mesh that is empty now can still get its collider from a
    // later rebuild.
    woken_ = true;
    rigidbody_ = gameObject().getComponentInParent<Rigidbody>();
    PhysicsScene& physics = scene().extension<PhysicsScene>();
    ColliderSettings settings;
    settings.trigger = isTrigger;
    settings.material = material;
    settings.layer = gameObject().layer;
    settings.userData = reinterpret_cast<uint64_t>(this);
    const vec3 worldCenter = transform().transformPoint(center);
    if (rigidbody_) {
        RigidBody& body = rigidbody_->body();
        settings.body = &body;
        const quat toBody = glm::inverse(body.rotation());
        // Undoes the body's position and then its rotation: for an unrotated body at (10, 0, 0), a
        // centre at (12, 1, 0) in the world becomes (2, 1, 0).
        settings.position = toBody * (worldCenter - body.position());
        settings.rotation = toBody * transform().rotation();
    } else {
        settings.position = worldCenter;
        settings.rotation = transform().rotation();
        placedPosition_ = transform().position();
        placedRotation_ = transform().rotation();
        placedStamp_ = transform().poseStamp();
        physics.add(*this);
    }
    collider_ = makeCollider(physics.world(), settings);
    // Only static colliders that have a shape stay registered.
    if (!collider_ && !rigidbody_) physics.remove(*this);
}

// For static colliders: with no body, the local pose is the world pose. The pose and stamp are
// recorded again so that the next comparison starts from here.
void ColliderComponent::place() {
    if (!collider_) return;
    placedPosition_ = transform().position();
    placedRotation_ = transform().rotation();
    placedStamp_ = transform().poseStamp();
    collider_->setLocalPose(transform().transformPoint(center), placedRotation_);
}

void ColliderComponent::onEnable() {
    if (collider_) collider_->setEnabled(true);
}

void ColliderComponent::onDisable() {
    if (collider_) collider_->setEnabled(false);
}

void ColliderComponent::onDestroy() {
    if (!rigidbody_) scene().extension<PhysicsScene>().remove(*this);
    collider_.reset();
}

// Runs the teardown and waking steps again. onDestroy must come first, as it relies on the old
// rigidbody_ to decide whether to unregister, and awake may find another.
void ColliderComponent::rebuild() {
    if (!woken_) return;
    onDestroy();
    awake();
    // awake makes the shape without asking whether the component is on, so one rebuilt while off
    // is disabled here.
    if (collider_ && !isActiveAndEnabled()) collider_->setEnabled(false);
}

void BoxColliderComponent::configure(const Fields& f) {
    ColliderComponent::configure(f);
    size = f.getVec3("size", size);
}

std::unique_ptr<Collider> BoxColliderComponent::makeCollider(PhysicsWorld& world, const ColliderSettings& settings) {
    // The shape takes half extents: a size of 1 at scale (2, 1, 1) gives (1, 0.5, 0.5).
    return std::make_unique<BoxCollider>(world, size * worldScale() * 0.5f, settings);
}

void SphereColliderComponent::configure(const Fields& f) {
    ColliderComponent::configure(f);
    radius = f.getFloat("radius", radius);
}

void SphereColliderComponent::setRadius(float metres) {
    radius = metres;
    // A sphere has a single radius, so the x scale alone sizes it, here as in makeCollider.
    if (collider()) static_cast<SphereCollider*>(collider())->setRadius(metres * worldScale().x);
}

std::unique_ptr<Collider> SphereColliderComponent::makeCollider(PhysicsWorld& world, const ColliderSettings& settings) {
    return std::make_unique<SphereCollider>(world, radius * worldScale().x, settings);
}

void MeshColliderComponent::configure(const Fields& f) {
    ColliderComponent::configure(f);
    convex = f.getBool("convex", convex);
    if (f.has("mesh")) ownShape_ = readMeshShape(f);
}

void MeshColliderComponent::setMesh(std::vector<vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    // Must be set before rebuild, so that an empty mesh is taken as given and not replaced by the
    // renderer's.
    meshFromCode_ = true;
    rebuild();
}

void MeshColliderComponent::moveVertices(std::vector<vec3> vertices) {
    // Stored unscaled and before the shape is touched, so a rebuild starts from the moved
    // vertices.
    vertices_ = std::move(vertices);
    auto* mesh = static_cast<MeshCollider*>(collider());
    if (!mesh) return;
    std::vector<vec3> scaled = vertices_;
    for (vec3& v : scaled) v *= worldScale();
    // When the shape cannot take the new vertices in place, it is made afresh.
    if (!mesh->moveVertices(scaled)) rebuild();
}

std::unique_ptr<Collider> MeshColliderComponent::makeCollider(PhysicsWorld& world, const ColliderSettings& settings) {
    // The source mesh is read only while no vertices are held. A later rebuild therefore keeps
    // moved vertices and does not return to the renderer's mesh.
    if (vertices_.empty() && !meshFromCode_) {
        const auto* renderer = gameObject().getComponent<MeshRenderer>();
        if (ownShape_ || renderer) {
            MeshData mesh = ownShape_ ? buildMesh(*ownShape_) : renderer->currentMesh();
            vertices_ = std::move(mesh.positions);
            indices_ = std::move(mesh.indices);
        }
    }
    if (vertices_.empty() || indices_.empty()) {
        if (!meshFromCode_) Log::error("physics: mesh collider on " + gameObject().name + " has no triangles");
        return nullptr;
    }
    std::vector<vec3> scaled = vertices_;
    for (vec3& v : scaled) v *= worldScale();
    return std::make_unique<MeshCollider>(world, scaled, indices_, convex, settings);
}

} // namespace cf
