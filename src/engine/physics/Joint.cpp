/*
 * Builds the Bullet constraint behind every joint and keeps it in step with the bodies and the
 * world that refer to it. The joint frame is given in A's object space, copied to B at creation,
 * and shifted to the centres of mass where Bullet needs it. Each joint is listed in its bodies and
 * in the world. Destroying a body removes the constraint but leaves the joint object usable, with
 * null bodies and zero readings.
 */
#include "engine/physics/Joint.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/BodyImpl.h"
#include "engine/physics/detail/JointImpl.h"
#include "engine/physics/detail/WorldImpl.h"

namespace cf {

namespace detail {

namespace {

// Bullet places a body's origin at its centre of mass, so object-space frames must have that shift
// taken out. Without a body the frame is already in world space.
btTransform bulletFrame(const RigidBody* body, const btTransform& objectFrame) {
    if (body == nullptr) return objectFrame;
    return body->impl().comShift().inverse() * objectFrame;
}

btVector3 unitOr(const glm::vec3& v, const btVector3& fallback, const char* what) {
    const btVector3 b = toBt(v);
    // A length of up to 1e-6 counts as zero. NaN fails the comparison as well and ends in the
    // fallback.
    if (b.length2() > 1e-12f) return b.normalized();
    Log::error(std::string("physics: a joint's ") + what + " must not be zero; using a default");
    return fallback;
}

// Joint frame in A's object space: x along the axis, y along the secondary axis.
btTransform jointFrame(const glm::vec3& anchor, const glm::vec3& axis,
                       const glm::vec3& secondaryAxis) {
    const btVector3 x = unitOr(axis, btVector3(1, 0, 0), "axis");
    btVector3 y = unitOr(secondaryAxis, btVector3(0, 1, 0), "secondary axis");
    y -= x * x.dot(y);
    // The secondary axis was almost parallel to x. The double cross product keeps the part of the
    // chosen world axis that is perpendicular to x: for x = (0, 1, 0) it picks (1, 0, 0), which
    // gives y = (1, 0, 0).
    if (y.length2() < 1e-6f) y = x.cross(std::abs(x.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(1, 0, 0)).cross(x);
    y.normalize();
    const btVector3 z = x.cross(y);
    // The constructor takes rows, so this order makes x, y and z the columns; axis() and
    // axisWorld() rely on that.
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, toBt(anchor));
}

void forEachBody(const JointImpl& joint, auto&& action) {
    if (joint.a != nullptr) action(*joint.a);
    if (joint.b != nullptr) action(*joint.b);
}

} // namespace

JointImpl::JointImpl(Joint& owner, WorldImpl& world, RigidBody& bodyA, RigidBody* bodyB,
                     const btTransform& frameInA)
    : owner(owner), world(world), a(&bodyA), b(bodyB), frameA(frameInA) {
    const btTransform aPose = bodyA.impl().objectTransform();
    // Chosen so that both frames coincide in the world now. Without rotations, A at x = 2 with its
    // anchor at 1 puts the frame at 3; for B at x = 5 that is -2. With no B the frame stays in
    // world space.
    frameB = b != nullptr ? b->impl().objectTransform().inverse() * aPose * frameA : aPose * frameA;
    btRigidBody& rigidB = b != nullptr ? *b->impl().body : btTypedConstraint::getFixedBody();
    constraint = std::make_unique<btGeneric6DofSpring2Constraint>(
        *bodyA.impl().body, rigidB, bulletFrame(a, frameA), bulletFrame(b, frameB), RO_XYZ);
    // Bullet frees all angles by default; every joint type opens what it needs.
    for (int dof = 0; dof < 6; ++dof) constraint->setLimit(dof, 0, 0);
    // The flag switches off collisions between the two connected bodies.
    world.world.addConstraint(constraint.get(), true);
    forEachBody(*this, [&](RigidBody& body) { body.impl().joints.push_back(&owner); });
}

// Bullet's removal also touches both rigid bodies, so they must still exist here unless
// bodyDestroyed has already dropped the constraint.
JointImpl::~JointImpl() {
    if (constraint) world.world.removeConstraint(constraint.get());
    forEachBody(*this, [&](RigidBody& body) { WorldImpl::erase(body.impl().joints, &owner); });
    WorldImpl::erase(world.joints, &owner);
}

void JointImpl::updateFrames() {
    if (constraint) constraint->setFrames(bulletFrame(a, frameA), bulletFrame(b, frameB));
}

// Must be called while the Bullet body still exists and only once per joint, as it expects a
// constraint. The surviving body forgets the joint, so its own destruction will not come back
// here. The list of the body being destroyed is left alone.
void JointImpl::bodyDestroyed(const RigidBody& body) {
    world.world.removeConstraint(constraint.get());
    constraint.reset();
    forEachBody(*this, [&](RigidBody& other) {
        if (&other != &body) WorldImpl::erase(other.impl().joints, &owner);
    });
    a = nullptr;
    b = nullptr;
    WorldImpl::erase(world.joints, &owner);
}

void JointImpl::wake() const {
    forEachBody(*this, [](RigidBody& body) { body.wakeUp(); });
}

// Needs a live constraint; callers check for it. Axis 0 is the joint's main axis, taken from A's
// frame.
btVector3 JointImpl::axisWorld(int axis) const {
    constraint->calculateTransforms();
    return constraint->getCalculatedTransformA().getBasis().getColumn(axis);
}

btVector3 JointImpl::relativeAngularVelocity() const {
    const btVector3 wA = a->impl().body->getAngularVelocity();
    const btVector3 wB = b != nullptr ? b->impl().body->getAngularVelocity() : zeroVector();
    return wB - wA;
}

// Compares both bodies at the same world point, the origin of B's frame, so rotation counts too: A
// turning at 2 rad/s moves a point 3 m from its axis at 6 m/s. The world contributes zero.
float JointImpl::linearVelocity(int axis) const {
    constraint->calculateTransforms();
    const btVector3 point = constraint->getCalculatedTransformB().getOrigin();
    auto velocityAt = [&](const RigidBody* body) {
        if (body == nullptr) return zeroVector();
        const btRigidBody& rigid = *body->impl().body;
        return rigid.getVelocityInLocalPoint(point - rigid.getCenterOfMassPosition());
    };
    return (velocityAt(b) - velocityAt(a)).dot(constraint->getCalculatedTransformA().getBasis().getColumn(axis));
}

} // namespace detail

Joint::Joint(PhysicsWorld& world, RigidBody& bodyA, RigidBody* bodyB, const glm::vec3& anchor,
             const glm::vec3& axis, const glm::vec3& secondaryAxis)
    : impl_(std::make_unique<detail::JointImpl>(*this, world.impl(), bodyA,
                                                bodyB == &bodyA ? nullptr : bodyB,
                                                detail::jointFrame(anchor, axis, secondaryAxis))) {
    if (bodyB == &bodyA) Log::error("physics: a joint cannot connect a body to itself; joined to the world");
    // Added last, because the world's step calls impl() on every listed joint.
    world.impl().joints.push_back(this);
}

// Defined here because the header only declares JointImpl, and the unique_ptr needs the full type
// to delete it.
Joint::~Joint() = default;

void Joint::setEnabled(bool enabled) {
    // Kept apart from the constraint so that isEnabled still answers after a body is gone.
    impl_->enabled = enabled;
    if (impl_->constraint) impl_->constraint->setEnabled(enabled);
    impl_->wake();
}

bool Joint::isEnabled() const { return impl_->enabled; }

RigidBody* Joint::bodyA() const { return impl_->a; }

RigidBody* Joint::bodyB() const { return impl_->b; }

glm::vec3 Joint::anchor() const { return detail::toGlm(impl_->frameA.getOrigin()); }

glm::vec3 Joint::axis() const { return detail::toGlm(impl_->frameA.getBasis().getColumn(0)); }

glm::vec3 Joint::relativePosition() const {
    auto* c = impl_->bt();
    // Without a constraint there is nothing to measure, so the offset reads as zero.
    if (c == nullptr) return glm::vec3(0);
    c->calculateTransforms();
    return {c->getRelativePivotPosition(0), c->getRelativePivotPosition(1),
            c->getRelativePivotPosition(2)};
}

glm::vec3 Joint::relativeAngles() const {
    auto* c = impl_->bt();
    if (c == nullptr) return glm::vec3(0);
    c->calculateTransforms();
    return glm::degrees(glm::vec3(c->getAngle(0), c->getAngle(1), c->getAngle(2)));
}

} // namespace cf
