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

    vec3 localPosition{0};
    quat localRotation{1, 0, 0, 0};
    vec3 localScale{1};

    vec3 position() const;
    quat rotation() const;
    void setPosition(const vec3& world);
    void setRotation(const quat& world);
    vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(const vec3& degrees) { setRotation(fromEuler(degrees)); }
    vec3 localEulerAngles() const { return toEuler(localRotation); }
    void setLocalEulerAngles(const vec3& degrees) { localRotation = fromEuler(degrees); }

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

    // The world pose as last worked out, and the inputs it came from. It is used again while
    // the local values are the same bit for bit and the parent's pose is the one it was built
    // on, so a pose read many times a step is worked out once, to the bits a fresh
    // computation gives.
    struct WorldPose {
        vec3 localPosition{0};
        quat localRotation{1, 0, 0, 0};
        vec3 localScale{1};
        uint64_t parentStamp = 0; // the parent's stamp it was built on; 0 for a root
        uint64_t stamp = 0;       // unique per computation; 0: none yet
        glm::mat4 matrix{1};
        quat rotation{1, 0, 0, 0};
    };
    const WorldPose& worldPose() const;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable WorldPose world_;
};

} // namespace cf
