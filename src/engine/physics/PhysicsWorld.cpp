/*
 * Runs the simulation in fixed game steps, each split into equal substeps, and answers layer and
 * ray queries. In each substep bodies, followers and joints prepare first, then Bullet advances
 * once and its tick callback hands the manifolds to the contact tracker. When the substeps are
 * done, the reports are built. Layers are checked twice: a mask per Bullet object filters cheaply,
 * and ray hits are then checked against the collider that was struck. Bodies, colliders and joints
 * must be destroyed before the world.
 */
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/BodyImpl.h"
#include "engine/physics/detail/ColliderImpl.h"
#include "engine/physics/detail/JointImpl.h"
#include "engine/physics/detail/WorldImpl.h"

namespace cf {

namespace detail {

void installContactCallback(); // MaterialCallback.cpp

namespace {

// Bullet calls this at the end of its internal step, after solving, when the manifolds hold this
// substep's impulses. It relies on step() having set the substep index beforehand.
void afterSubstep(btDynamicsWorld* dynamicsWorld, btScalar) {
    auto& impl = *static_cast<WorldImpl*>(dynamicsWorld->getWorldUserInfo());
    const bool twoDirections =
        (impl.world.getSolverInfo().m_solverMode & SOLVER_USE_2_FRICTION_DIRECTIONS) != 0;
    impl.contacts.gather(impl.dispatcher, impl.substep,
                         impl.substep == impl.settings.substeps - 1, twoDirections);
}

PhysicsSettings validated(PhysicsSettings settings) {
    // Written as a negated comparison so that NaN is replaced too.
    if (!(settings.fixedStep > 0)) {
        Log::error("physics: fixedStep must be positive; using 0.02 s");
        settings.fixedStep = 0.02f;
    }
    if (settings.substeps < 1) {
        Log::error("physics: substeps must be at least 1; using 1");
        settings.substeps = 1;
    }
    if (settings.solverIterations < 1) {
        Log::error("physics: solverIterations must be at least 1; using 10");
        settings.solverIterations = 10;
    }
    return settings;
}

} // namespace

// Decides whether two objects may form a pair at all. Objects without an owner tag and parts of
// the same body are refused.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                         btBroadphaseProxy* proxy1) const {
    const auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const auto* a = static_cast<const ObjectOwner*>(object0->getUserPointer());
    const auto* b = static_cast<const ObjectOwner*>(object1->getUserPointer());
    if (a == nullptr || b == nullptr) return false;
    if (a->body != nullptr && a->body == b->body) return false;
    // A trigger without a body must still notice a kinematic body, although neither is dynamic.
    // Two objects that both lack a body form no pair, even if one is a trigger.
    const bool triggerWithBody =
        (a->trigger || b->trigger) && (a->body != nullptr || b->body != nullptr);
    if (!a->dynamic && !b->dynamic && !triggerWithBody) return false;
    return world.layerMasksCollide(a->layers, b->layers);
}

// Settings are validated before anything reads them, so step() can divide by the substep count.
WorldImpl::WorldImpl(const PhysicsSettings& requested) : settings(validated(requested)) {
    // Every layer collides with every other until setLayersCollide clears a bit.
    layerMatrix.fill(AllLayers);
    world.setGravity(toBt(settings.gravity));
    world.getSolverInfo().m_numIterations = settings.solverIterations;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Sleeping bodies keep their boxes; whatever moves one updates it on the spot.
    world.setForceUpdateAllAabbs(false);
    // Also stores this as the world's user info, which afterSubstep casts back.
    world.setInternalTickCallback(afterSubstep, this);
    // The hook is a global of Bullet, shared by all worlds; each one installs the same function
    // again.
    installContactCallback();
}

// Only reports the mistake. Joints, for one, use the world in their own destructor, so they cannot
// outlive it.
WorldImpl::~WorldImpl() {
    if (!bodies.empty() || !joints.empty() || !followers.empty()) {
        Log::error("physics: a world was destroyed before its bodies, colliders or joints; "
                   "destroy them first");
    }
}

// The order inside the loop matters: forces, followed poses and motor switches must be in place
// before Bullet advances. Contact reports come after the last substep because they sum over all of
// them.
void WorldImpl::step() {
    contacts.beginStep();
    const int substeps = settings.substeps;
    // A step of 0.02 s with 4 substeps gives 0.005 s each.
    const btScalar dt = settings.fixedStep / static_cast<float>(substeps);
    for (int i = 0; i < substeps; ++i) {
        substep = i;
        for (RigidBody* body : bodies) body->impl().beforeSubstep(i, substeps);
        for (Collider* collider : followers) collider->impl().follow();
        for (Joint* joint : joints) joint->impl().beforeSubstep();
        // One Bullet step per call: continuous forces are re-applied per substep above,
        // and Bullet's time accumulator never drops or adds a substep.
        world.stepSimulation(dt, 0, dt);
    }
    for (RigidBody* body : bodies) body->impl().endStep();
    contacts.endStep();
    // Counts game steps, not substeps.
    ++steps;
}

// Bullet consults the pair filter when an overlap begins and then keeps the pair. Renewing the
// proxy makes it ask again, which is needed after a change of layers. Objects without a handle are
// not in the world and have no pairs.
void WorldImpl::refreshPairs(btCollisionObject& object) {
    if (object.getBroadphaseHandle() == nullptr) return;
    world.refreshBroadphaseProxy(&object);
}

// True if any layer of A collides with any layer of B. If A holds layers 0 and 2 and B holds layer
// 3, bit 3 in row 0 or row 2 is enough. An empty mask collides with nothing.
bool WorldImpl::layerMasksCollide(uint32_t layersA, uint32_t layersB) const {
    for (int layer = 0; layer < LayerCount; ++layer) {
        if ((layersA & layerBit(layer)) != 0 && (layerMatrix[layer] & layersB) != 0) return true;
    }
    return false;
}

namespace {

// Closest hit honouring layers per collider (a body's colliders may differ in layer).
struct ClosestHit : btCollisionWorld::RayResultCallback {
    ClosestHit(uint32_t mask, bool hitTriggers) : mask(mask), hitTriggers(hitTriggers) {}

    // Tests the layers of the whole object, so it may let through an object whose struck collider
    // is on another layer; addSingleResult sorts that out.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* tag = static_cast<const ObjectOwner*>(object->getUserPointer());
        return tag != nullptr && (tag->layers & mask) != 0 && (hitTriggers || !tag->trigger);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        // Compound children arrive with shapePart -1 and the child index as triangleIndex.
        const auto* info = result.m_localShapeInfo;
        // Other shapes get -1. A triangle mesh reports a real part number, so its triangle index
        // is not mistaken for a child.
        const int child = info != nullptr && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
        Collider* hit = colliderOf(*result.m_collisionObject, child);
        // A rejected hit must leave the closest fraction as it was, or a collider on an ignored
        // layer would hide the ones behind it. At equal distance the first hit stays.
        if (hit == nullptr || (layerBit(hit->layer()) & mask) == 0 ||
            result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        collider = hit;
        // Normals in the object's own axes only need its rotation, not its position.
        normal = normalInWorldSpace
                     ? result.m_hitNormalLocal
                     : result.m_collisionObject->getWorldTransform().getBasis() *
                           result.m_hitNormalLocal;
        return result.m_hitFraction;
    }

    uint32_t mask;
    bool hitTriggers;
    // Stays null until a hit passes the layer test, which is how raycast recognises a miss.
    Collider* collider = nullptr;
    btVector3 normal = zeroVector();
};

} // namespace

} // namespace detail

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : impl_(std::make_unique<detail::WorldImpl>(settings)) {
    impl_->owner = this;
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step() { impl_->step(); }

// The list is rebuilt by the next step, so copy whatever must last longer.
const std::vector<ContactReport>& PhysicsWorld::contacts() const {
    return impl_->contacts.reports();
}

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

float PhysicsWorld::substepTime() const {
    return impl_->settings.fixedStep / static_cast<float>(impl_->settings.substeps);
}

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
    impl_->settings.gravity = gravity;
    impl_->world.setGravity(detail::toBt(gravity));
    // Bullet only updates awake bodies; sleeping ones would keep the old pull.
    for (RigidBody* body : impl_->bodies) {
        body->setUseGravity(body->usesGravity());
        // A body resting in its sleep would otherwise not react to the new direction or strength.
        body->wakeUp();
    }
}

glm::vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::setLayersCollide(int layerA, int layerB, bool collide) {
    // Checked before use because the layers index the matrix and serve as shift counts, which are
    // undefined from 32 on.
    if (layerA < 0 || layerA >= LayerCount || layerB < 0 || layerB >= LayerCount) {
        Log::error("physics: setLayersCollide takes layers 0..31, got " +
                   std::to_string(layerA) + " and " + std::to_string(layerB));
        return;
    }
    // Called for both orders to keep the matrix symmetric. Separating layers 2 and 5 clears bit 5
    // in row 2 and bit 2 in row 5.
    auto set = [&](int row, int column) {
        if (collide) {
            impl_->layerMatrix[row] |= layerBit(column);
        } else {
            impl_->layerMatrix[row] &= ~layerBit(column);
        }
    };
    set(layerA, layerB);
    set(layerB, layerA);
    // Pairs that already overlap were judged by the old matrix, so every object is refreshed. The
    // cost grows with the number of objects in the world.
    auto& objects = impl_->world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) impl_->refreshPairs(*objects[i]);
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= LayerCount || layerB < 0 || layerB >= LayerCount) return false;
    return (impl_->layerMatrix[layerA] & layerBit(layerB)) != 0;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin,
                                                const glm::vec3& direction, float maxDistance,
                                                uint32_t layerMask, bool hitTriggers) const {
    const float length = glm::length(direction);
    // The negated tests also reject NaN. An infinite distance is refused because the ray needs a
    // finite end point.
    if (!(length > 0) || !(maxDistance > 0) || !std::isfinite(maxDistance)) return std::nullopt;
    // The direction need not be unit length. For (0, 0, 2) and a distance of 10 the factor is 5,
    // so the ray ends 10 m along z; a hit at fraction 0.25 is then 2.5 m away.
    const glm::vec3 end = origin + direction * (maxDistance / length);
    detail::ClosestHit callback(layerMask, hitTriggers);
    impl_->world.rayTest(detail::toBt(origin), detail::toBt(end), callback);
    if (callback.collider == nullptr) return std::nullopt;
    RaycastHit hit;
    const float fraction = callback.m_closestHitFraction;
    hit.point = origin + (end - origin) * fraction;
    hit.normal = glm::normalize(detail::toGlm(callback.normal));
    hit.distance = fraction * maxDistance;
    hit.collider = callback.collider;
    hit.body = callback.collider->body();
    return hit;
}

} // namespace cf
