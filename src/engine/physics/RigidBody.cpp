/*
 * Wraps a Bullet rigid body so that callers work in the pose of the object while Bullet works in
 * the pose of the centre of mass; comShift() converts between the two. Setters store their value
 * in BodyImpl and then push it to Bullet through the apply functions and updateMassProperties(),
 * which derives centre of mass and inertia from the attached solids. Continuous forces and
 * kinematic moves are only recorded by the public calls, played out by beforeSubstep() and dropped
 * by endStep(). Impulses, velocities and teleports act on the Bullet body at once. The solids list
 * and the compound's children must keep the same order, because they are indexed together.
 */
#include "engine/physics/RigidBody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/detail/BodyImpl.h"
#include "engine/physics/detail/ColliderImpl.h"
#include "engine/physics/detail/JointImpl.h"
#include "engine/physics/detail/WorldImpl.h"

namespace cf {

namespace detail {

namespace {

// Zero, negative, infinite and NaN masses all end up as 1 kg; NaN fails the > 0 test. Mass 0 in
// particular must not get through, since Bullet takes it to mean a static body.
float validMass(float mass) {
    if (mass > 0 && std::isfinite(mass)) return mass;
    Log::error("physics: a body's mass must be positive; using 1 kg (make it kinematic to "
               "have it unmoved by forces)");
    return 1;
}

// Bad drag is replaced without a log entry: negative, NaN and infinite values become 0, which
// means no damping.
float validDrag(float drag) { return drag > 0 && std::isfinite(drag) ? drag : 0; }

// Bullet damps by v·(1 - d)^dt per step; this d gives v / (1 + drag·dt) per step.
btScalar bulletDamping(float drag, float dt) {
    // With drag 1 and dt 0.01, d = 1 - 1.01^-100, about 0.63. Bullet then multiplies by 0.37^0.01,
    // about 0.990, which is 1 / 1.01 as wanted.
    return static_cast<btScalar>(1.0 - std::pow(1.0 + drag * dt, -1.0 / dt));
}

// The volume only serves as a weight for sharing out mass between solids. Spheres and boxes are
// exact; other shapes count as their bounding box in their own axes, so a rounded or tapered shape
// weighs more than its true volume would give.
float shapeVolume(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        const float r = static_cast<const btSphereShape&>(shape).getRadius();
        return 4.0f / 3.0f * SIMD_PI * r * r * r;
    }
    case BOX_SHAPE_PROXYTYPE: {
        // These are half sizes, hence the factor 8: half extents of 0.5 m on each axis give 1 m³.
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        return 8 * h.x() * h.y() * h.z();
    }
    default: {
        btVector3 low, high;
        shape.getAabb(btTransform::getIdentity(), low, high);
        const btVector3 size = high - low;
        return size.x() * size.y() * size.z();
    }
    }
}

// Middle of the bounding box in the shape's own axes, used as its centre of mass. It matters for
// shapes whose geometry is not built around their origin.
btVector3 shapeCentre(const btCollisionShape& shape) {
    btVector3 low, high;
    shape.getAabb(btTransform::getIdentity(), low, high);
    return (low + high) * 0.5f;
}

} // namespace

// The order of the steps below counts: mass, flags and pose are set before the body first enters
// the world, and applyKinematic() comes after that because it takes the body out and adds it
// again.
BodyImpl::BodyImpl(RigidBody& owner, WorldImpl& world, const RigidBodySettings& settings)
    : owner(owner), world(world), mass(validMass(settings.mass)),
      linearDrag(validDrag(settings.linearDrag)), angularDrag(validDrag(settings.angularDrag)),
      kinematic(settings.kinematic), useGravity(settings.useGravity),
      canSleep(settings.canSleep), freeze(settings.freeze), userData(settings.userData) {
    // No motion state is passed, so poses are read from and written to the body itself. The
    // inertia of 1 is replaced by updateMassProperties() below.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, btVector3(1, 1, 1));
    body = std::make_unique<btRigidBody>(info);
    tag.body = &owner;
    body->setUserPointer(&tag);
    // Bullet calls its contact-added callback only for pairs in which at least one object has this
    // flag.
    body->setCollisionFlags(body->getCollisionFlags() |
                            btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    const btTransform pose = toBt(settings.position, settings.rotation);
    body->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between the two transforms, so both
    // must start at the same pose.
    body->setInterpolationWorldTransform(pose);
    body->setSleepingThresholds(world.settings.sleepLinearSpeed,
                                world.settings.sleepAngularSpeed);
    applyDrag();
    applyFreeze();
    updateMassProperties();
    world.world.addRigidBody(body.get());
    applyKinematic();
    world.bodies.push_back(&owner);
}

// Undoes the links to joints, colliders and world while the BodyImpl is still whole. Both loops
// walk a copy, because the calls inside them may change the original list.
void BodyImpl::teardown() {
    for (Joint* joint : std::vector<Joint*>(joints)) joint->impl().bodyDestroyed(owner);
    // Colliders outlive their body as static colliders where they are.
    for (Collider* collider : std::vector<Collider*>(attached)) collider->attachTo(nullptr);
    world.world.removeRigidBody(body.get());
    WorldImpl::erase(world.bodies, &owner);
}

// Inverse of the conversion in setObjectTransform(): the Bullet transform sits at the centre of
// mass, so the shift is taken off again.
btTransform BodyImpl::objectTransform() const {
    return body->getWorldTransform() * comShift().inverse();
}

void BodyImpl::setObjectTransform(const btTransform& objectTransform, bool teleport) {
    const btTransform bodyTransform = objectTransform * comShift();
    body->setWorldTransform(bodyTransform);
    // A teleport also moves the interpolation transform, so a kinematic body does not read the
    // jump as motion and push with it.
    if (teleport) body->setInterpolationWorldTransform(bodyTransform);
    // A body that is not in the world has no broadphase handle and so no bounds to refresh. For
    // the others the bounds follow at once, without waiting for the next step.
    if (body->getBroadphaseHandle() != nullptr) world.world.updateSingleAabb(body.get());
    body->activate(true);
}

void BodyImpl::attachSolid(Collider& collider) {
    solids.push_back(&collider);
    rebuildCompound();
}

void BodyImpl::detachSolid(Collider& collider) {
    WorldImpl::erase(solids, &collider);
    rebuildCompound();
}

// Builds the compound anew in the order of solids, with child transforms relative to the centre of
// mass. Children are removed from the back so that none has to change place. The children must be
// complete before updateMassProperties(), which may move the centre and then pairs child i with
// solids[i].
void BodyImpl::rebuildCompound() {
    while (shape.getNumChildShapes() > 0) shape.removeChildShapeByIndex(shape.getNumChildShapes() - 1);
    uint32_t layers = 0;
    for (Collider* collider : solids) {
        shape.addChildShape(comShift().inverse() * collider->impl().localTransform(),
                            collider->impl().shape->shape.get());
        // The body counts as being on all the layers of its solids: colliders on layers 1 and 3
        // give bits 2 | 8 = 10, if layerBit() is a plain shift.
        layers |= layerBit(collider->layer());
    }
    updateMassProperties();
    const bool layersChanged = layers != tag.layers;
    tag.layers = layers;
    // selectShape() refreshes the pairs itself when it swaps the shape, so a refresh is needed
    // here only if the layers alone changed. The new layers are already in the tag by then.
    if (!selectShape() && layersChanged) world.refreshPairs(*body);
    if (body->getBroadphaseHandle() != nullptr) world.world.updateSingleAabb(body.get());
    body->activate(true);
}

// Hands Bullet the single child shape instead of the compound when both describe the same
// geometry, which spares the compound's extra work. Returns true if the shape was swapped, in
// which case the pairs have been refreshed too.
bool BodyImpl::selectShape() {
    btCollisionShape* wanted = &shape;
    if (solids.size() == 1) {
        const btTransform& child = shape.getChildTransform(0);
        const btMatrix3x3& basis = child.getBasis();
        // The length is squared, so 1e-12 means an offset within 1e-6 m. An unrotated box attached
        // at (0, 1, 0) passes, since the automatic centre of mass moves there and leaves no
        // offset; a centre set by hand to the origin brings the compound back.
        bool centred = child.getOrigin().length2() < 1e-12f;
        for (int r = 0; r < 3 && centred; ++r) {
            for (int c = 0; c < 3; ++c) centred = centred && std::abs(basis[r][c] - (r == c ? 1 : 0)) < 1e-6f;
        }
        if (centred) wanted = shape.getChildShape(0);
    }
    if (wanted == body->getCollisionShape()) return false;
    body->setCollisionShape(wanted);
    // Cached pair algorithms were made for the old shape.
    world.refreshPairs(*body);
    return true;
}

// For a solid whose shape or local pose changed while the list stayed the same: the children are
// updated in place. The false argument puts off the bounds until the one recalculation after the
// loop.
void BodyImpl::solidChanged() {
    for (int i = 0; i < static_cast<int>(solids.size()); ++i) {
        shape.updateChildTransform(i, comShift().inverse() * solids[i]->impl().localTransform(),
                                   false);
    }
    shape.recalculateLocalAabb();
    updateMassProperties();
    selectShape();
    if (body->getBroadphaseHandle() != nullptr) world.world.updateSingleAabb(body.get());
    body->activate(true);
}

// Works in a fixed order: volumes and their weighted centre, then the centre of mass, then the
// inertia about that centre, then the values Bullet needs. Call it after a change to mass, solids,
// centre of mass or the kinematic state.
void BodyImpl::updateMassProperties() {
    std::vector<float> volumes;
    volumes.reserve(solids.size());
    float totalVolume = 0;
    btVector3 centre = zeroVector();
    for (Collider* collider : solids) {
        const btCollisionShape& child = *collider->impl().shape->shape;
        // The floor keeps totalVolume above zero for flat or empty shapes, as it is a divisor
        // below.
        const float volume = std::max(shapeVolume(child), 1e-9f);
        volumes.push_back(volume);
        totalVolume += volume;
        centre += collider->impl().localTransform() * shapeCentre(child) * volume;
    }
    if (!comOverridden) {
        const glm::vec3 automatic = solids.empty() ? glm::vec3(0) : toGlm(centre / totalVolume);
        // Moving the centre touches velocity, joints and shape, so it is skipped when nothing
        // changed. moveCenterOfMass() does not call back into this method, so there is no
        // recursion.
        if (automatic != com) moveCenterOfMass(automatic);
    }
    if (solids.empty()) {
        inertia = glm::vec3(1);
    } else {
        btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (size_t i = 0; i < solids.size(); ++i) {
            const ColliderImpl& collider = solids[i]->impl();
            // Mass is shared by volume: with 8 kg over solids of 1 m³ and 3 m³, they get 2 kg and
            // 6 kg.
            const btScalar childMass = mass * volumes[i] / totalVolume;
            btVector3 principal;
            collider.shape->shape->calculateLocalInertia(childMass, principal);
            const btMatrix3x3 rotation(toBt(collider.rotation));
            btMatrix3x3 diagonal = btMatrix3x3::getIdentity().scaled(principal);
            // Turns the shape's principal inertia from its own axes into those of the body, so
            // that the tensors of differently rotated solids can be added.
            btMatrix3x3 child = rotation * diagonal * rotation.transpose();
            const btVector3 d = collider.localTransform() * shapeCentre(*collider.shape->shape) -
                                toBt(com);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    // Parallel axis theorem, m·(|d|²·I - d·dᵀ). For 2 kg at d = (0, 3, 0) it adds
                    // 18 kg·m² about X and Z and nothing about Y, as the offset lies on that axis.
                    const btScalar parallel = (r == c ? d.length2() : 0) - d[r] * d[c];
                    child[r][c] += childMass * parallel;
                }
            }
            tensor = btMatrix3x3(tensor[0] + child[0], tensor[1] + child[1],
                                 tensor[2] + child[2]);
        }
        // Bullet keeps a diagonal tensor in the body axes; off-diagonal terms are dropped.
        inertia = glm::vec3(tensor[0][0], tensor[1][1], tensor[2][2]);
    }
    if (kinematic) {
        // Zero mass makes the body immovable by forces. The real mass and inertia stay in the
        // members and return when the body becomes dynamic.
        body->setMassProps(0, zeroVector());
        // Mass 0 marks the body static; it must stay kinematic to be moved and to push.
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        body->setMassProps(mass, toBt(inertia));
        body->setCollisionFlags(body->getCollisionFlags() &
                                ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    // Bullet keeps a separate inverse inertia in world axes, which has to follow the new local
    // values.
    body->updateInertiaTensor();
    // Bullet stores gravity as a force, acceleration times mass, so it must be set again after the
    // mass changed.
    if (useGravity) body->setGravity(world.world.getGravity());
}

// Shifts the centre of mass while the object stays where it is. Inertia is not recomputed here;
// callers do that afterwards.
void BodyImpl::moveCenterOfMass(const glm::vec3& newCom) {
    // Both object poses must be taken before com changes, because comShift() depends on it.
    const btTransform objectPose = objectTransform();
    const btTransform objectInterpolation =
        body->getInterpolationWorldTransform() * comShift().inverse();
    const btVector3 oldCentre = body->getCenterOfMassPosition();
    com = newCom;
    for (int i = 0; i < shape.getNumChildShapes(); ++i) {
        shape.updateChildTransform(i, comShift().inverse() * solids[i]->impl().localTransform(),
                                   false);
    }
    shape.recalculateLocalAabb();
    body->setWorldTransform(objectPose * comShift());
    body->setInterpolationWorldTransform(objectInterpolation * comShift());
    // The new centre moves with the rigid motion of the old one.
    const btVector3 shift = body->getCenterOfMassPosition() - oldCentre;
    // Velocity belongs to the centre of mass, so a spinning body needs a new one at the new point:
    // spinning at 2 rad/s about Z, a shift of 1 m along X adds 2 m/s along Y.
    body->setLinearVelocity(body->getLinearVelocity() + body->getAngularVelocity().cross(shift));
    // Bullet's joint frames are relative to the centre of mass, so anchors would jump with it if
    // they were not recomputed.
    for (Joint* joint : joints) joint->impl().updateFrames();
    selectShape();
    if (body->getBroadphaseHandle() != nullptr) world.world.updateSingleAabb(body.get());
}

void BodyImpl::applyDrag() {
    // Damping acts once per Bullet step, so the substep length counts: 0.02 s in 2 substeps gives
    // 0.01 s.
    const float dt = world.settings.fixedStep / static_cast<float>(world.settings.substeps);
    body->setDamping(bulletDamping(linearDrag, dt), bulletDamping(angularDrag, dt));
}

void BodyImpl::applyFreeze() {
    // A factor of 0 cancels the motion that Bullet would add along or about that axis; 1 leaves it
    // alone.
    auto free = [&](uint32_t flag) { return (freeze & flag) != 0 ? btScalar(0) : btScalar(1); };
    body->setLinearFactor(
        btVector3(free(Freeze::PositionX), free(Freeze::PositionY), free(Freeze::PositionZ)));
    body->setAngularFactor(
        btVector3(free(Freeze::RotationX), free(Freeze::RotationY), free(Freeze::RotationZ)));
}

// The mass properties come first because they set the static and kinematic flags, by which Bullet
// sorts the body when it is added again.
void BodyImpl::applyKinematic() {
    tag.dynamic = !kinematic;
    updateMassProperties();
    // Re-adding sorts the body into Bullet's static/dynamic lists and remakes its pairs.
    readdToWorld();
    // A kinematic body must stay awake to be moved. The forced variant is used because
    // setActivationState() cannot leave DISABLE_DEACTIVATION.
    if (kinematic || !canSleep) {
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->forceActivationState(ACTIVE_TAG);
    }
    body->activate(true);
}

void BodyImpl::readdToWorld() {
    world.world.removeRigidBody(body.get());
    // A disabled body stays out of the world, while changes to its settings are still kept.
    if (!enabled) return;
    world.world.addRigidBody(body.get());
    // Adding a dynamic body can give it the world's gravity, so this has to come after the add.
    if (!useGravity) body->setGravity(zeroVector());
}

void BodyImpl::beforeSubstep(int substep, int substeps) {
    if (moving) {
        // With 2 substeps t is 0.5 and then 1, so the body arrives exactly on the target in the
        // last one.
        const btScalar t = static_cast<btScalar>(substep + 1) / static_cast<btScalar>(substeps);
        btTransform pose;
        pose.setOrigin(moveFrom.getOrigin().lerp(moveTarget.getOrigin(), t));
        pose.setRotation(moveFrom.getRotation().slerp(moveTarget.getRotation(), t));
        // Only the world transform: Bullet derives the push velocity from the interpolation one.
        body->setWorldTransform(pose * comShift());
    }
    // The sum is handed over in each substep, so the force acts over the whole step. The kinematic
    // test covers a body that was switched after the force was added.
    if (hasPendingForce && !kinematic) {
        body->applyCentralForce(toBt(pendingForce));
        body->applyTorque(toBt(pendingTorque));
    }
}

// A continuous force lasts for one step, and callers must add it again to keep pushing. The same
// goes for a kinematic move.
void BodyImpl::endStep() {
    moving = false;
    hasPendingForce = false;
    pendingForce = glm::vec3(0);
    pendingTorque = glm::vec3(0);
}

} // namespace detail

namespace {

glm::vec3 toWorld(const RigidBody& body, const glm::vec3& v, Space space) {
    return space == Space::Local ? body.rotation() * v : v;
}

// I·v in world axes, with the body's principal inertia in its own axes.
glm::vec3 inertiaTimes(const RigidBody& body, const glm::vec3& v) {
    const glm::quat q = body.rotation();
    return q * (body.inertia() * (glm::inverse(q) * v));
}

} // namespace

RigidBody::RigidBody(PhysicsWorld& world, const RigidBodySettings& settings)
    : impl_(std::make_unique<detail::BodyImpl>(*this, world.impl(), settings)) {}

RigidBody::~RigidBody() { impl_->teardown(); }

void RigidBody::setEnabled(bool enabled) {
    if (enabled == impl_->enabled) return;
    impl_->enabled = enabled;
    impl_->readdToWorld();
    if (enabled) impl_->body->activate(true);
}

bool RigidBody::isEnabled() const { return impl_->enabled; }

PhysicsWorld& RigidBody::world() const {
    return *impl_->world.owner;
}

glm::vec3 RigidBody::position() const { return detail::toGlm(impl_->objectTransform().getOrigin()); }

glm::quat RigidBody::rotation() const {
    // The centre-of-mass shift is a pure translation, so object and Bullet body share one
    // rotation.
    return detail::toGlm(impl_->body->getWorldTransform().getRotation());
}

void RigidBody::setPose(const glm::vec3& position, const glm::quat& rotation) {
    // A teleport cancels a pending moveTo(), which would otherwise pull the body back onto its old
    // path.
    impl_->moving = false;
    impl_->setObjectTransform(detail::toBt(position, glm::normalize(rotation)), true);
}

void RigidBody::setPosition(const glm::vec3& position) { setPose(position, rotation()); }

void RigidBody::setRotation(const glm::quat& rotation) { setPose(position(), rotation); }

void RigidBody::moveTo(const glm::vec3& position, const glm::quat& rotation) {
    if (!impl_->kinematic) {
        setPose(position, rotation);
        return;
    }
    // Only records the path; beforeSubstep() walks it. Both ends are object poses, and a second
    // call before the step replaces the first.
    impl_->moveFrom = impl_->objectTransform();
    impl_->moveTarget = detail::toBt(position, glm::normalize(rotation));
    impl_->moving = true;
}

glm::vec3 RigidBody::velocity() const { return detail::toGlm(impl_->body->getLinearVelocity()); }

void RigidBody::setVelocity(const glm::vec3& velocity) {
    // The factor is 0 on frozen axes, so velocity cannot be set along them.
    impl_->body->setLinearVelocity(detail::toBt(velocity) * impl_->body->getLinearFactor());
    impl_->body->activate(true);
}

glm::vec3 RigidBody::angularVelocity() const {
    return detail::toGlm(impl_->body->getAngularVelocity());
}

void RigidBody::setAngularVelocity(const glm::vec3& angularVelocity) {
    impl_->body->setAngularVelocity(detail::toBt(angularVelocity) *
                                    impl_->body->getAngularFactor());
    impl_->body->activate(true);
}

glm::vec3 RigidBody::pointVelocity(const glm::vec3& worldPoint) const {
    // Despite its name, the Bullet call below takes an offset from the centre of mass in world
    // axes, and returns v + ω × r.
    const btVector3 relative = detail::toBt(worldPoint) - impl_->body->getCenterOfMassPosition();
    return detail::toGlm(impl_->body->getVelocityInLocalPoint(relative));
}

void RigidBody::setMass(float kg) {
    impl_->mass = detail::validMass(kg);
    impl_->updateMassProperties();
}

float RigidBody::mass() const { return impl_->mass; }

void RigidBody::setLinearDrag(float perSecond) {
    impl_->linearDrag = detail::validDrag(perSecond);
    impl_->applyDrag();
}

float RigidBody::linearDrag() const { return impl_->linearDrag; }

void RigidBody::setAngularDrag(float perSecond) {
    impl_->angularDrag = detail::validDrag(perSecond);
    impl_->applyDrag();
}

float RigidBody::angularDrag() const { return impl_->angularDrag; }

void RigidBody::setCenterOfMass(const glm::vec3& local) {
    // The flag stops updateMassProperties() from putting the automatic centre back; that call is
    // still needed for the inertia about the new point.
    impl_->comOverridden = true;
    impl_->moveCenterOfMass(local);
    impl_->updateMassProperties();
}

void RigidBody::resetCenterOfMass() {
    impl_->comOverridden = false;
    impl_->updateMassProperties();
}

glm::vec3 RigidBody::centerOfMass() const { return impl_->com; }

glm::vec3 RigidBody::worldCenterOfMass() const {
    return detail::toGlm(impl_->body->getCenterOfMassPosition());
}

glm::vec3 RigidBody::inertia() const { return impl_->inertia; }

void RigidBody::setKinematic(bool kinematic) {
    if (kinematic == impl_->kinematic) return;
    impl_->kinematic = kinematic;
    impl_->moving = false;
    impl_->applyKinematic();
}

bool RigidBody::isKinematic() const { return impl_->kinematic; }

void RigidBody::setUseGravity(bool useGravity) {
    impl_->useGravity = useGravity;
    auto& body = *impl_->body;
    if (useGravity) {
        // The flag keeps Bullet from handing the world's gravity to the body when that gravity
        // changes or the body is added again.
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(impl_->world.world.getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(detail::zeroVector());
    }
    body.activate(true);
}

bool RigidBody::usesGravity() const { return impl_->useGravity; }

void RigidBody::setFreeze(uint32_t flags) {
    impl_->freeze = flags & Freeze::All;
    impl_->applyFreeze();
    impl_->body->activate(true);
}

uint32_t RigidBody::freeze() const { return impl_->freeze; }

// Force and Acceleration add up until the next step; Impulse and VelocityChange alter the velocity
// at once. Local vectors are turned by the rotation at the time of the call, not during the step.
void RigidBody::addForce(const glm::vec3& force, ForceMode mode, Space space) {
    if (impl_->kinematic) return;
    const glm::vec3 f = toWorld(*this, force, space);
    auto& body = *impl_->body;
    switch (mode) {
    case ForceMode::Force:
        impl_->pendingForce += f;
        impl_->hasPendingForce = true;
        break;
    case ForceMode::Acceleration:
        // Multiplying by mass makes the result independent of it: 2 m/s² on 5 kg is stored as 10
        // N.
        impl_->pendingForce += f * impl_->mass;
        impl_->hasPendingForce = true;
        break;
    case ForceMode::Impulse: body.applyCentralImpulse(detail::toBt(f)); break;
    case ForceMode::VelocityChange: body.applyCentralImpulse(detail::toBt(f * impl_->mass)); break;
    }
    body.activate(true);
}

void RigidBody::addTorque(const glm::vec3& torque, ForceMode mode, Space space) {
    if (impl_->kinematic) return;
    const glm::vec3 t = toWorld(*this, torque, space);
    auto& body = *impl_->body;
    switch (mode) {
    case ForceMode::Force:
        impl_->pendingTorque += t;
        impl_->hasPendingForce = true;
        break;
    case ForceMode::Acceleration:
        // For rotation the inertia takes the place of mass, and it differs per axis, so the vector
        // passes through the body's axes.
        impl_->pendingTorque += inertiaTimes(*this, t);
        impl_->hasPendingForce = true;
        break;
    case ForceMode::Impulse: body.applyTorqueImpulse(detail::toBt(t)); break;
    case ForceMode::VelocityChange:
        body.applyTorqueImpulse(detail::toBt(inertiaTimes(*this, t)));
        break;
    }
    body.activate(true);
}

void RigidBody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPosition,
                                   ForceMode mode) {
    if (impl_->kinematic) return;
    const glm::vec3 lever = worldPosition - worldCenterOfMass();
    const bool massless = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    const glm::vec3 f = massless ? force * impl_->mass : force;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        impl_->pendingForce += f;
        // An off-centre force also turns the body: 10 N along Y applied 2 m out along X gives 20
        // N·m about Z.
        impl_->pendingTorque += glm::cross(lever, f);
        impl_->hasPendingForce = true;
    } else {
        impl_->body->applyImpulse(detail::toBt(f), detail::toBt(lever));
    }
    impl_->body->activate(true);
}

bool RigidBody::isSleeping() const {
    return impl_->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::sleep() {
    // These bodies are in DISABLE_DEACTIVATION, which setActivationState() does not override, so
    // they would lose their velocity without falling asleep.
    if (impl_->kinematic || !impl_->canSleep) return;
    auto& body = *impl_->body;
    body.setLinearVelocity(detail::zeroVector());
    body.setAngularVelocity(detail::zeroVector());
    body.setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() { impl_->body->activate(true); }

void RigidBody::setCanSleep(bool canSleep) {
    impl_->canSleep = canSleep;
    // A kinematic body stays awake regardless; the stored choice takes effect in applyKinematic()
    // once it is dynamic again.
    if (impl_->kinematic) return;
    impl_->body->forceActivationState(canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    impl_->body->activate(true);
}

void RigidBody::setUserData(uint64_t userData) { impl_->userData = userData; }

uint64_t RigidBody::userData() const { return impl_->userData; }

const std::vector<Collider*>& RigidBody::colliders() const { return impl_->attached; }

} // namespace cf
