#pragma once
#include "engine/core/Routine.h"
#include "engine/math/MathUtil.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cf {

class Engine;
class Fields;
class GameObject;
class OperationTable;
class Scene;
class Transform;

// What a contact report hands to both objects' components.
struct CollisionPoint {
    vec3 point{0};
    vec3 normal{0}; // pointing from the other collider towards this one
};
struct Collision {
    GameObject* other = nullptr;   // the other collider's object
    GameObject* otherBody = nullptr; // the object with the other collider's rigid body, if any
    GameObject* self = nullptr;    // this side's collider object
    vec3 impulse{0};               // total impulse on this side over the step, N*s
    std::vector<CollisionPoint> contacts;
};

// Behaviour attached to an object. The scene calls the hooks; a component never calls its
// own hooks. Fields come from the scene or template data through configure().
class Component {
public:
    virtual ~Component();

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    const std::string& typeName() const { return typeName_; }

    // Reads the component's fields; references to other objects resolve, since the whole
    // tree exists by then. Must not touch other components' state.
    virtual void configure(const Fields&) {}
    // The operations that controls, scripts and tests may call by name.
    virtual void publishOperations(OperationTable&) {}

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The base frame hooks do nothing but note that they need no further call: the scene's
    // walks over every component each frame then skip those without their own.
    virtual void fixedUpdate() { unusedHooks_ |= FixedUpdateHook; }
    virtual void update() { unusedHooks_ |= UpdateHook; }
    virtual void lateUpdate() { unusedHooks_ |= LateUpdateHook; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(GameObject& /*other*/) {}
    virtual void onTriggerExit(GameObject& /*other*/) {}

    // Runs `routine` now up to its first wait; it then lives as long as this component.
    void startRoutine(Routine routine);
    void stopAllRoutines();

private:
    friend class GameObject;
    friend class Scene;
    enum Hook : uint8_t { FixedUpdateHook = 1, UpdateHook = 2, LateUpdateHook = 4 };
    GameObject* object_ = nullptr;
    std::string typeName_;
    uint32_t slot_ = 0; // its place on the object
    bool enabled_ = true;
    bool started_ = false;
    bool enableCalled_ = false;
    uint8_t unusedHooks_ = 0; // Hook bits whose base no-op ran
};

} // namespace cf
