/*
 * Keeps each collider filed with the physics world in the form its settings call for. A solid on a
 * body becomes part of that body's shape (Child); a static collider or a trigger gets its own
 * Bullet object (Object); a disabled one is in neither (None). Setters that affect this choice or
 * the object's tag unplace the collider, change the field and place it again. Bullet user pointers
 * lead back from shapes and objects to the Collider, which is how colliderOf answers.
 */
#include "engine/physics/Collider.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/BodyImpl.h"
#include "engine/physics/detail/ColliderImpl.h"
#include "engine/physics/detail/WorldImpl.h"

namespace cf {

namespace detail {

namespace {

int validLayer(int layer) {
    if (layer >= 0 && layer < LayerCount) return layer;
    Log::error("physics: collider layers are 0..31, got " + std::to_string(layer) + "; using 0");
    return 0;
}

} // namespace

ColliderImpl::ColliderImpl(Collider& owner, WorldImpl& world,
                           std::unique_ptr<ColliderShape> shape,
                           const ColliderSettings& settings)
    : owner(owner), world(world), shape(std::move(shape)), id(world.nextColliderId++),
      body(settings.body), position(settings.position),
      rotation(glm::normalize(settings.rotation)), trigger(settings.trigger),
      material(settings.material), layer(validLayer(settings.layer)),
      userData(settings.userData) {
    // The parameter of the same name has been moved from, so this-> is needed to reach the member.
    // The pointer set here is what colliderOf reads for solids on a body.
    this->shape->shape->setUserPointer(&owner);
}

btTransform ColliderImpl::worldTransform() const {
    if (body == nullptr) return localTransform();
    // The local pose applies first, then the body's: with the body unrotated at x = 10 and a local
    // x of 1, the result is x = 11.
    return body->impl().objectTransform() * localTransform();
}

void ColliderImpl::refreshTag() {
    tag.body = body;
    tag.collider = &owner;
    tag.layers = layerBit(layer);
    tag.trigger = trigger;
}

void ColliderImpl::place() {
    // Makes the call harmless for a disabled or already placed collider, so callers need not
    // check.
    if (!enabled || placement != Placement::None) return;
    btCollisionShape& bulletShape = *shape->shape;
    if (body != nullptr && !trigger) {
        // A refused collider stays attached with placement None; detaching it or making it a
        // trigger places it after all.
        if (bulletShape.isConcave()) {
            Log::error("physics: triangle-mesh and plane colliders cannot be solid on a body; "
                       "make the mesh convex, or the collider static or a trigger");
            return;
        }
        // Set before the call, so that code reached from attachSolid already sees the collider as
        // a child.
        placement = Placement::Child;
        body->impl().attachSolid(owner);
        return;
    }
    object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(&bulletShape);
    refreshTag();
    object->setUserPointer(&tag);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A trigger riding a body is moved by us every substep, which is what kinematic means.
    flags |= body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT
                             : btCollisionObject::CF_STATIC_OBJECT;
    object->setCollisionFlags(flags);
    object->setWorldTransform(worldTransform());
    object->setInterpolationWorldTransform(object->getWorldTransform());
    // Bullet computes the object's bounding box as it is added, so the shape and the pose must be
    // set by now.
    world.world.addCollisionObject(object.get());
    if (body != nullptr) {
        object->forceActivationState(DISABLE_DEACTIVATION);
        world.followers.push_back(&owner);
    } else {
        // Bullet skips a pair when neither object is active; asleep, a static collider costs
        // nothing against sleeping bodies.
        object->forceActivationState(ISLAND_SLEEPING);
    }
    placement = Placement::Object;
}

// Undoes place() and does nothing for a collider that is not placed. It uses the current body and
// object, so callers must run it before they change the body or the trigger flag.
void ColliderImpl::unplace() {
    if (placement == Placement::Child) {
        placement = Placement::None;
        body->impl().detachSolid(owner);
    } else if (placement == Placement::Object) {
        placement = Placement::None;
        // The world holds a plain pointer to the object, so it has to be removed before the reset
        // frees it.
        world.world.removeCollisionObject(object.get());
        WorldImpl::erase(world.followers, &owner);
        object.reset();
    }
}

// Needs placement Object, since object is null otherwise. The bounding box is refreshed here
// because Bullet's own update can pass over sleeping objects, such as static colliders.
void ColliderImpl::follow() {
    object->setWorldTransform(worldTransform());
    world.world.updateSingleAabb(object.get());
}

Collider* colliderOf(const btCollisionObject& object, int childIndex) {
    const auto* tag = static_cast<const ObjectOwner*>(object.getUserPointer());
    if (tag == nullptr) return nullptr;
    // Only a collider's own object has this set. For a body the shape decides: a single solid is
    // found directly, a compound through childIndex, and an index outside its children gives null.
    if (tag->collider != nullptr) return tag->collider;
    const btCollisionShape* shape = object.getCollisionShape();
    if (!shape->isCompound()) return static_cast<Collider*>(shape->getUserPointer());
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
}

Collider* colliderOf(const btCollisionObjectWrapper& wrapper) {
    // Compound children and own objects carry the collider on the shape; triangles of a
    // mesh are temporary shapes, so fall back to the object's mesh shape.
    if (auto* collider = static_cast<Collider*>(wrapper.getCollisionShape()->getUserPointer())) {
        return collider;
    }
    return static_cast<Collider*>(
        wrapper.getCollisionObject()->getCollisionShape()->getUserPointer());
}

} // namespace detail

Collider::Collider(PhysicsWorld& world, std::unique_ptr<detail::ColliderShape> shape,
                   const ColliderSettings& settings)
    : impl_(std::make_unique<detail::ColliderImpl>(*this, world.impl(), std::move(shape),
                                                   settings)) {
    // Triggers, disabled and refused colliders are listed too: attached follows the body setting,
    // not the placement.
    if (impl_->body != nullptr) impl_->body->impl().attached.push_back(this);
    // Waits until impl_ is set, because the body or the followers list is handed the Collider
    // itself, whose impl() goes through impl_.
    impl_->place();
}

Collider::~Collider() {
    impl_->world.contacts.forget(*this);
    // The world or the body must let go of the shape before impl_ is destroyed and frees it.
    impl_->unplace();
    if (impl_->body != nullptr) detail::WorldImpl::erase(impl_->body->impl().attached, this);
}

PhysicsWorld& Collider::world() const { return *impl_->world.owner; }

uint32_t Collider::id() const { return impl_->id; }

void Collider::attachTo(RigidBody* body) {
    if (body == impl_->body) return;
    // Read while the old body is still set. When detached from a body this becomes the new
    // position and rotation; when moved to another body, the stored local pose stays and is taken
    // relative to that one.
    const btTransform pose = impl_->worldTransform();
    impl_->unplace();
    if (impl_->body != nullptr) detail::WorldImpl::erase(impl_->body->impl().attached, this);
    impl_->body = body;
    if (body == nullptr) {
        impl_->position = detail::toGlm(pose.getOrigin());
        impl_->rotation = detail::toGlm(pose.getRotation());
    } else {
        body->impl().attached.push_back(this);
    }
    impl_->place();
}

RigidBody* Collider::body() const { return impl_->body; }

void Collider::setLocalPose(const glm::vec3& position, const glm::quat& rotation) {
    impl_->position = position;
    impl_->rotation = glm::normalize(rotation);
    shapeChanged();
}

glm::vec3 Collider::localPosition() const { return impl_->position; }

glm::quat Collider::localRotation() const { return impl_->rotation; }

glm::vec3 Collider::worldPosition() const {
    return detail::toGlm(impl_->worldTransform().getOrigin());
}

glm::quat Collider::worldRotation() const {
    return detail::toGlm(impl_->worldTransform().getRotation());
}

void Collider::setEnabled(bool enabled) {
    if (enabled == impl_->enabled) return;
    impl_->unplace();
    impl_->enabled = enabled;
    impl_->place();
}

bool Collider::isEnabled() const { return impl_->enabled; }

void Collider::setTrigger(bool trigger) {
    if (trigger == impl_->trigger) return;
    // The flag decides between Child and Object, so the old form has to be taken down while the
    // old value still holds.
    impl_->unplace();
    impl_->trigger = trigger;
    impl_->place();
}

bool Collider::isTrigger() const { return impl_->trigger; }

// Neither the tag nor the object's flags hold the material, so no new placement is needed.
void Collider::setMaterial(const PhysicsMaterial& material) { impl_->material = material; }

const PhysicsMaterial& Collider::material() const { return impl_->material; }

void Collider::setLayer(int layer) {
    const int valid = detail::validLayer(layer);
    // Compares the corrected value: an invalid layer on a collider already in layer 0 logs an
    // error and changes nothing. Otherwise placing again renews the layer bit in the tag.
    if (valid == impl_->layer) return;
    impl_->unplace();
    impl_->layer = valid;
    impl_->place();
}

int Collider::layer() const { return impl_->layer; }

void Collider::setUserData(uint64_t userData) { impl_->userData = userData; }

uint64_t Collider::userData() const { return impl_->userData; }

// An unplaced collider needs no update, because place() reads the current shape and pose later.
void Collider::shapeChanged() {
    switch (impl_->placement) {
    case detail::ColliderImpl::Placement::Child: impl_->body->impl().solidChanged(); break;
    case detail::ColliderImpl::Placement::Object: impl_->follow(); break;
    case detail::ColliderImpl::Placement::None: break;
    }
}

detail::ColliderShape& Collider::shape() const { return *impl_->shape; }

} // namespace cf
