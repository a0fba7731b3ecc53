/*
 * Works out world poses from local values on demand and keeps them until something above or at the
 * transform changes. Setters and re-parenting mark the subtree stale, and the next read climbs to
 * the nearest fresh parent and recomputes downwards. World-space setters convert through the
 * parent and store only local values.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <glm/gtc/matrix_transform.hpp>

namespace cf {
namespace {

// Compares bytes, not values: 0.0 and -0.0 differ, while rewriting the same NaN counts as no
// change. T must have no padding.
template <class T> bool sameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// Shared by all transforms, so no two computations get the same stamp; 0 is left for a pose never
// worked out. Relaxed order is enough because only uniqueness matters.
std::atomic<uint64_t> lastStamp{0};

} // namespace

const Transform::WorldPose& Transform::worldPose() const {
    if (!stale_) return world_;
    // Refreshing the parent first keeps every fresh transform under fresh parents, the rule that
    // lets `invalidate` stop early.
    const WorldPose* parentPose = parent_ ? &parent_->worldPose() : nullptr;
    world_.matrix = parentPose ? parentPose->matrix * localMatrix() : localMatrix();
    // Multiplied from rotations rather than read from the matrix, so scale does not disturb it.
    world_.rotation = parentPose ? parentPose->rotation * localRotation_ : localRotation_;
    world_.stamp = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    world_.inverseKnown = false;
    stale_ = false;
    return world_;
}

const glm::mat4& Transform::worldToLocal() const {
    const WorldPose& w = worldPose();
    if (!w.inverseKnown) {
        // Needs a non-zero scale on each axis here and in all parents, or the matrix has no
        // inverse. `w` refers to `world_`, so the flag set below is the one tested above.
        world_.inverse = glm::inverse(w.matrix);
        world_.inverseKnown = true;
    }
    return world_.inverse;
}

void Transform::invalidate() {
    // A stale transform has only stale ones below it, so the walk stops there.
    if (std::exchange(stale_, true)) return;
    for (Transform* child : children_) child->invalidate();
}

void Transform::setLocalPosition(const vec3& position) {
    if (sameBits(localPosition_, position)) return;
    localPosition_ = position;
    invalidate();
}

void Transform::setLocalRotation(const quat& rotation) {
    if (sameBits(localRotation_, rotation)) return;
    localRotation_ = rotation;
    invalidate();
}

void Transform::setLocalScale(const vec3& scale) {
    if (sameBits(localScale_, scale)) return;
    localScale_ = scale;
    invalidate();
}

// The new parent must not be this transform or one below it, as a loop would make `worldPose`
// recurse without end. The child joins at the end of the list.
void Transform::setParent(Transform* parent) {
    if (parent_ == parent) return;
    if (parent_) parent_->detachChild(this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    invalidate();
    owner_.refreshActiveInHierarchy();
}

void Transform::detachChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

// An empty path gives this transform. "../Wheels//FL" goes up one, into Wheels, skips the empty
// part and enters FL; among children of equal name the first is taken, with no return to try the
// others.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            at = at->parent_;
            if (!at) return nullptr;
            continue;
        }
        const auto it = std::find_if(at->children_.begin(), at->children_.end(),
                                     [&](Transform* c) { return c->owner_.name == name; });
        if (it == at->children_.end()) return nullptr;
        at = *it;
    }
    return const_cast<Transform*>(at);
}

vec3 Transform::position() const {
    // Needs only the parent's pose, so reading a position after a local move does not recompute
    // this one.
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

quat Transform::rotation() const { return worldPose().rotation; }

void Transform::setPosition(const vec3& world) {
    // Under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local x = 2.
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const quat& world) {
    // World is parent times local, hence the inverse on the left. Normalizing keeps rounding
    // errors from building up over repeated writes.
    setLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world);
}

glm::mat4 Transform::localMatrix() const {
    // Scale acts first, then rotation, then translation: with scale 2 and an offset of 5,
    // unrotated, x = 1 lands on 7.
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorld() const { return worldPose().matrix; }

vec3 Transform::transformPoint(const vec3& local) const {
    return vec3(localToWorld() * vec4(local, 1));
}

vec3 Transform::inverseTransformPoint(const vec3& world) const {
    return vec3(worldToLocal() * vec4(world, 1));
}

} // namespace cf
