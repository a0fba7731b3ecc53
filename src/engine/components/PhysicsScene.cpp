/*
 * Couples a scene's transforms to its physics world. Each step takes in poses that code has
 * changed, advances the world, writes the bodies' poses back and then delivers contacts. Between
 * steps, interpolate blends each eligible body between its last two poses. What keeps the two
 * directions apart is the pose and stamp remembered at each write: a transform that still matches
 * them was left there by the physics, and one that differs was moved by code and wins over the
 * body.
 */
#include "engine/components/PhysicsScene.h"

#include "engine/components/Colliders.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

// Within these a transform counts as where the physics left it; anything more is a move by code.
constexpr float samePositionM = 1e-5f;
constexpr float sameRotation = 1e-6f; // per quaternion component

float largest(const glm::vec4& v) { return std::max(std::max(v.x, v.y), std::max(v.z, v.w)); }

// Compares the largest difference on any one axis, not the distance: a shift of 0.000005 m on all
// three axes still counts as the same place, one of 0.00002 m on a single axis does not.
bool samePose(const vec3& p, const quat& r, const vec3& p2, const quat& r2) {
    const glm::vec4 a(r.x, r.y, r.z, r.w), b(r2.x, r2.y, r2.z, r2.w);
    // q and -q are the same rotation.
    const float rotationGap = std::min(largest(glm::abs(a - b)), largest(glm::abs(a + b)));
    return largest(glm::vec4(glm::abs(p - p2), 0)) < samePositionM && rotationGap < sameRotation;
}

bool finite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// What is wrong with a body after a step, or null when nothing is.
const char* blowUp(const RigidBody& body, float blowUpSpeed) {
    const vec3 v = body.velocity();
    if (!finite(body.position()) || !finite(body.rotation()) || !finite(v) || !finite(body.angularVelocity()))
        return "a pose or velocity that is not finite";
    // Compares squares, which spares a square root: with a limit of 100, a speed of 120 gives
    // 14400 against 10000.
    if (glm::dot(v, v) > blowUpSpeed * blowUpSpeed) return "a speed beyond any it can reach";
    return nullptr;
}

bool simulated(const Component& c) { return !c.gameObject().destroyed() && c.isActiveAndEnabled(); }

// Components of `object` that are switched on, for contact hooks.
template <class F> void forEachHandler(GameObject& object, F&& f) {
    if (object.destroyed() || !object.activeInHierarchy()) return;
    for (const auto& c : object.components())
        if (c->enabled()) f(*c);
}

// Fills `c` for one side of a report; `c` is reused, so its list of points allocates nothing
// once it has grown.
void describe(Collision& c, const ContactReport& r, ColliderComponent& self, ColliderComponent& other, float sign) {
    c.self = &self.gameObject();
    c.other = &other.gameObject();
    // Null when the other collider has no rigidbody attached, so a hook must test it before use.
    c.otherBody = other.attachedRigidbody() ? &other.attachedRigidbody()->gameObject() : nullptr;
    // Impulse and normals are flipped together by `sign`, so both sides of a contact get the same
    // report seen from their own end.
    c.impulse = r.impulse * sign;
    c.contacts.clear();
    for (const ContactPoint& p : r.points) c.contacts.push_back({p.position, p.normal * sign});
}

void deliver(const ContactReport& r, ColliderComponent& self, ColliderComponent& other, float sign, Collision& collision) {
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    // A collider may sit on a child of its body's object. Then both objects hear of the contact,
    // the collider's first; when they are the same object, the second target stays null so its
    // hooks do not run twice.
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
    describe(collision, r, self, other, sign);
    for (GameObject* target : targets) {
        if (!target) continue;
        forEachHandler(*target, [&](Component& c) {
            switch (r.event) {
            case ContactEvent::Begin: c.onCollisionEnter(collision); break;
            case ContactEvent::Stay: c.onCollisionStay(collision); break;
            case ContactEvent::End: c.onCollisionExit(collision); break;
            case ContactEvent::TriggerEnter: c.onTriggerEnter(other.gameObject()); break;
            case ContactEvent::TriggerExit: c.onTriggerExit(other.gameObject()); break;
            // No hook is called while a trigger overlap merely lasts; components hear of its start
            // and end.
            case ContactEvent::TriggerStay: break;
            }
        });
    }
}

int depthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

} // namespace

PhysicsScene::PhysicsScene(Scene& scene) : scene_(scene) {}

void PhysicsScene::add(Rigidbody& body) {
    body.depth_ = depthOf(body.transform());
    // Inserts after bodies of equal depth, which keeps the list sorted: with depths 0, 1, 1, 2, a
    // new body of depth 1 goes in just before the 2. Depth is measured at the moment of adding, so
    // a change of parent does not by itself reorder the list.
    auto at = std::upper_bound(bodies_.begin(), bodies_.end(), body.depth_,
                               [](int depth, const Rigidbody* b) { return depth < b->depth_; });
    bodies_.insert(at, &body);
}

void PhysicsScene::remove(Rigidbody& body) { std::erase(bodies_, &body); }

void PhysicsScene::add(ColliderComponent& collider) { staticColliders_.push_back(&collider); }

void PhysicsScene::remove(ColliderComponent& collider) { std::erase(staticColliders_, &collider); }

void PhysicsScene::step() {
    // The order matters: moves by code must reach the bodies before the world advances, or writing
    // the poses back would overwrite them, and contact hooks run last so that they see transforms
    // already up to date.
    takeMovesFromTransforms();
    world_.step();
    writePosesToTransforms();
    dispatchContacts();
}

void PhysicsScene::takeMovesFromTransforms() {
    for (Rigidbody* rb : bodies_) {
        if (!simulated(*rb)) continue;
        if (!movedByCode(*rb)) continue;
        const vec3 p = rb->transform().position();
        const quat r = rb->transform().rotation();
        if (!finite(p) || !finite(r)) {
            Log::warning("physics: " + rb->gameObject().name + " was moved to a pose that is not finite; left where it was");
            // The bad pose is replaced by the body's last known one, so the body is not touched
            // and the transform no longer counts as moved.
            moveTransform(*rb, rb->toPosition_, rb->toRotation_);
            continue;
        }
        RigidBody& body = *rb->body_;
        if (body.isKinematic()) {
            // A kinematic body is given a target to move to, while a dynamic one is set down at
            // its new pose outright.
            body.moveTo(p, r);
        } else {
            body.setPose(p, r);
            // Both ends of the blend become the new pose, so a teleported body is not drawn
            // sliding across from its old place.
            rb->fromPosition_ = rb->toPosition_ = p;
            rb->fromRotation_ = rb->toRotation_ = r;
        }
        rb->writtenPosition_ = p;
        rb->writtenRotation_ = r;
        rb->writtenStamp_ = rb->transform().poseStamp();
    }
    for (ColliderComponent* c : staticColliders_) {
        if (!simulated(*c)) continue;
        const uint64_t stamp = c->transform().poseStamp();
        if (stamp == c->placedStamp_) continue;
        c->placedStamp_ = stamp;
        const vec3 p = c->transform().position();
        const quat r = c->transform().rotation();
        // A new stamp need not mean a new pose, so the collider is placed again just when the pose
        // really differs.
        if (!samePose(p, r, c->placedPosition_, c->placedRotation_)) c->place();
    }
}

void PhysicsScene::writePosesToTransforms() {
    // Parents are written before their children: moving a parent carries its children along, and
    // each simulated dynamic child is then put at its own body's pose. The other way round, the
    // parent's write would push the child off again.
    for (Rigidbody* rb : bodies_) {
        if (!simulated(*rb)) continue;
        RigidBody& body = *rb->body_;
        if (body.isKinematic()) {
            // The transform of a kinematic body is led by code, so it is not written here, and
            // equal ends leave nothing to blend.
            rb->fromPosition_ = rb->toPosition_ = body.position();
            rb->fromRotation_ = rb->toRotation_ = body.rotation();
            continue;
        }
        // Has to come before the poses shift below, while toPosition_ and toRotation_ still hold
        // the result of the previous step.
        if (const char* fault = blowUp(body, world_.settings().blowUpSpeed)) recover(*rb, fault);
        rb->fromPosition_ = rb->toPosition_;
        rb->fromRotation_ = rb->toRotation_;
        rb->toPosition_ = body.position();
        rb->toRotation_ = body.rotation();
        if (body.isSleeping() && rb->fromPosition_ == rb->toPosition_) continue;
        moveTransform(*rb, rb->toPosition_, rb->toRotation_);
    }
}

// A blown-up body goes back to the pose it had after the last sound step, at rest, so that
// nothing reads a NaN from it and its contacts do not pass one on.
void PhysicsScene::recover(Rigidbody& rb, const char* fault) {
    RigidBody& body = *rb.body_;
    body.setVelocity(vec3(0));
    body.setAngularVelocity(vec3(0));
    body.setPose(rb.toPosition_, rb.toRotation_);
    Log::warning("physics: " + rb.gameObject().name + " had " + fault + "; put back at its last sound pose");
}

void PhysicsScene::interpolate(float fraction) {
    // Moves by code since the last write (a reset, a teleport) reach the body at the next step,
    // so smoothing must not undo them in a frame without one. All are found before anything is
    // written, since writing a parent moves its children.
    movedByCode_.resize(bodies_.size());
    for (size_t i = 0; i < bodies_.size(); ++i) movedByCode_[i] = movedByCode(*bodies_[i]);
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        if (movedByCode_[i] || !rb->interpolate || !simulated(*rb) || rb->body_->isKinematic()) continue;
        if (rb->fromPosition_ == rb->toPosition_ && rb->fromRotation_ == rb->toRotation_) continue;
        // A fraction of 0.25 between x = 2 and x = 4 shows the body at 2.5, so what is drawn
        // trails the physics by up to one step. Going through moveTransform records the blended
        // pose as the physics' own; otherwise the next step would take it for a move by code and
        // push it into the body.
        moveTransform(*rb, glm::mix(rb->fromPosition_, rb->toPosition_, fraction),
                      glm::slerp(rb->fromRotation_, rb->toRotation_, fraction));
    }
}

void PhysicsScene::moveTransform(Rigidbody& rb, const vec3& position, const quat& rotation) {
    rb.transform().setPosition(position);
    rb.transform().setRotation(rotation);
    // Read back through the hierarchy, as the next step's check will read it.
    rb.writtenPosition_ = rb.transform().position();
    rb.writtenRotation_ = rb.transform().rotation();
    // Read after both setters, so that the stamp covers the position and the rotation just
    // written.
    rb.writtenStamp_ = rb.transform().poseStamp();
}

// An unchanged pose stamp answers without reading the pose.
bool PhysicsScene::movedByCode(Rigidbody& rb) {
    const uint64_t stamp = rb.transform().poseStamp();
    if (stamp == rb.writtenStamp_) return false;
    if (!samePose(rb.transform().position(), rb.transform().rotation(), rb.writtenPosition_, rb.writtenRotation_))
        return true;
    // The stamp changed but the pose did not, so the new stamp is kept to make the next check
    // cheap. For a real move it is left alone, and the answer stays true until a step or a write
    // has dealt with it.
    rb.writtenStamp_ = stamp;
    return false;
}

void PhysicsScene::dispatchContacts() {
    for (const ContactReport& r : world_.contacts()) {
        ColliderComponent* a = ColliderComponent::of(r.collider);
        ColliderComponent* b = ColliderComponent::of(r.otherCollider);
        // A contact is dropped when either collider has no component to report to.
        if (!a || !b) continue;
        deliver(r, *a, *b, 1, delivered_);
        // The same Collision object is refilled for the second side, so what a hook was handed
        // does not outlast its call unless copied.
        deliver(r, *b, *a, -1, delivered_);
    }
}

std::optional<SceneRaycastHit> PhysicsScene::raycast(const vec3& origin, const vec3& direction,
                                                     float maxDistance, uint32_t layerMask,
                                                     bool hitTriggers) const {
    const auto hit = world_.raycast(origin, direction, maxDistance, layerMask, hitTriggers);
    if (!hit) return std::nullopt;
    ColliderComponent* collider = ColliderComponent::of(hit->collider);
    // A hit can come back without a component; point, normal and distance are still filled in, but
    // collider and rigidbody are null.
    return SceneRaycastHit{hit->point, hit->normal, hit->distance, collider,
                           collider ? collider->attachedRigidbody() : nullptr};
}

void PhysicsSystem::fixedStep(Scene& scene) { scene.extension<PhysicsScene>().step(); }

void PhysicsSystem::beforeUpdate(Scene& scene, float stepFraction) {
    // A scene without a physics extension has no poses to smooth and is passed over.
    if (auto* physics = scene.findExtension<PhysicsScene>()) physics->interpolate(stepFraction);
}

} // namespace cf
