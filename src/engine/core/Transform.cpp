#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

namespace cf {
namespace {

template <class T> bool sameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

std::atomic<uint64_t> lastStamp{0};

} // namespace

const Transform::WorldPose& Transform::worldPose() const {
    const WorldPose* parentPose = parent_ ? &parent_->worldPose() : nullptr;
    const uint64_t parentStamp = parentPose ? parentPose->stamp : 0;
    WorldPose& w = world_;
    if (w.stamp != 0 && w.parentStamp == parentStamp && sameBits(w.localPosition, localPosition) &&
        sameBits(w.localRotation, localRotation) && sameBits(w.localScale, localScale))
        return w;
    w.localPosition = localPosition;
    w.localRotation = localRotation;
    w.localScale = localScale;
    w.parentStamp = parentStamp;
    w.matrix = parentPose ? parentPose->matrix * localMatrix() : localMatrix();
    w.rotation = parentPose ? parentPose->rotation * localRotation : localRotation;
    w.stamp = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    return w;
}

void Transform::setParent(Transform* parent) {
    if (parent_ == parent) return;
    if (parent_) parent_->detachChild(this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    owner_.refreshActiveInHierarchy();
}

void Transform::detachChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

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
    return parent_ ? parent_->transformPoint(localPosition) : localPosition;
}

quat Transform::rotation() const { return worldPose().rotation; }

void Transform::setPosition(const vec3& world) {
    localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

void Transform::setRotation(const quat& world) {
    localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 Transform::localToWorld() const { return worldPose().matrix; }

vec3 Transform::transformPoint(const vec3& local) const {
    return vec3(localToWorld() * vec4(local, 1));
}

vec3 Transform::inverseTransformPoint(const vec3& world) const {
    return vec3(glm::inverse(localToWorld()) * vec4(world, 1));
}

} // namespace cf
