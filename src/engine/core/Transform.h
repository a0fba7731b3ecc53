#pragma once
#include "engine/math/MathUtil.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace cf {

class GameObject;

// Position, rotation and scale of an object relative to its parent. The hierarchy of
// objects is the hierarchy of their transforms.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    // Keeps the local values (not the world pose), as an editor's re-parenting by data does.
    void setParent(Transform* parent);
    // A descendant by relative path ("Wheels/FL"); nullptr when absent.
    Transform* find(std::string_view path) const;

    const vec3& localPosition() const { return localPosition_; }
    const quat& localRotation() const { return localRotation_; }
    const vec3& localScale() const { return localScale_; }
    void setLocalPosition(const vec3& position);
    void setLocalRotation(const quat& rotation);
    void setLocalScale(const vec3& scale);

    vec3 position() const;
    quat rotation() const;
    void setPosition(const vec3& world);
    void setRotation(const quat& world);
    vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(const vec3& degrees) { setRotation(fromEuler(degrees)); }
    vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(const vec3& degrees) { setLocalRotation(fromEuler(degrees)); }

    vec3 forward() const { return rotation() * vec3(0, 0, 1); }
    vec3 right() const { return rotation() * vec3(1, 0, 0); }
    vec3 up() const { return rotation() * vec3(0, 1, 0); }

    // Changes whenever the world pose is worked out anew, which it is only after a move of the
    // object or of a parent: an unchanged stamp proves an unmoved object more cheaply than
    // reading its pose does.
    uint64_t poseStamp() const { return worldPose().stamp; }

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const;
    vec3 transformPoint(const vec3& local) const;
    vec3 inverseTransformPoint(const vec3& world) const;
    vec3 transformDirection(const vec3& local) const { return rotation() * local; }
    vec3 inverseTransformDirection(const vec3& world) const {
        return glm::inverse(rotation()) * world;
    }

private:
    friend class Scene;
    void detachChild(Transform* child);
    // The world pose of this transform and of everything below it must be worked out anew.
    void invalidate();

    // The world pose as last worked out. It is used again until a local value of this
    // transform or of a parent changes, or the parent changes, so a pose read many times a step
    // is worked out once, to the bits a fresh computation gives. Writes of the same bits change
    // nothing.
    struct WorldPose {
        uint64_t stamp = 0; // unique per computation
        glm::mat4 matrix{1};
        quat rotation{1, 0, 0, 0};
        // The inverse of matrix, worked out on the first read back into local space.
        bool inverseKnown = false;
        glm::mat4 inverse{1};
    };
    const WorldPose& worldPose() const;
    const glm::mat4& worldToLocal() const;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    vec3 localPosition_{0};
    quat localRotation_{1, 0, 0, 0};
    vec3 localScale_{1};
    // Stale: world_ must be worked out anew. A stale transform's descendants are all stale.
    mutable bool stale_ = true;
    mutable WorldPose world_;
};

} // namespace cf
