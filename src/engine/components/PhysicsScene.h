#pragma once
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/EngineSystem.h"

#include <optional>
#include <vector>

namespace cf {

class ColliderComponent;
class Rigidbody;

struct SceneRaycastHit {
    vec3 point{0};
    vec3 normal{0};
    float distance = 0;
    ColliderComponent* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // null for static colliders
};

// The physics world of one scene and the traffic between it and the objects: transforms
// moved by code go in before each step, the bodies' poses come out after it, and the step's
// contacts go to the components of the objects involved.
class PhysicsScene : public SceneExtension {
public:
    explicit PhysicsScene(Scene& scene);

    PhysicsWorld& world() { return world_; }
    void step();
    // Between steps: poses blended `fraction` (0..1) of the way from the last step's start.
    void interpolate(float fraction);

    std::optional<SceneRaycastHit> raycast(const vec3& origin, const vec3& direction, float maxDistance,
                                           uint32_t layerMask = AllLayers, bool hitTriggers = false) const;

    void add(Rigidbody& body);
    void remove(Rigidbody& body);
    void add(ColliderComponent& collider);
    void remove(ColliderComponent& collider);

private:
    void takeMovesFromTransforms();
    void writePosesToTransforms();
    void recover(Rigidbody& rb, const char* fault);
    // Whether code moved the body's object since the physics last wrote its pose.
    static bool movedByCode(Rigidbody& rb);
    // Puts a body's object where the physics has it and remembers that as no move by code.
    static void moveTransform(Rigidbody& rb, const vec3& position, const quat& rotation);
    void dispatchContacts();

    Scene& scene_;
    PhysicsWorld world_;
    std::vector<Rigidbody*> bodies_; // parents before children
    std::vector<ColliderComponent*> staticColliders_;
    std::vector<char> movedByCode_; // per body, kept between frames so smoothing allocates nothing
    Collision delivered_;           // what a contact hook is handed, filled anew for each
};

// Steps the active scene's physics in the engine's fixed steps and smooths poses per frame.
class PhysicsSystem : public EngineSystem {
public:
    void fixedStep(Scene& scene) override;
    void beforeUpdate(Scene& scene, float stepFraction) override;
};

} // namespace cf
