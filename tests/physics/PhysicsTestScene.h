/*
 * Builds a small physics world for tests and keeps what they add to it alive. The box and sphere
 * helpers make a body first, then pass its address to a new collider, and the caller gets a
 * reference that stays valid because the vectors hold pointers. run then moves the world on in
 * fixed steps.
 */
#pragma once
#include <memory>
#include <vector>

#include "engine/physics/ColliderShapes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace cf::test {

// Settings for tests that must not fall.
inline PhysicsSettings weightless() {
    PhysicsSettings settings;
    settings.gravity = glm::vec3(0);
    return settings;
}

// A world with a ground plane at y = 0 and owners for what the tests create.
struct PhysicsScene {
    explicit PhysicsScene(const PhysicsSettings& settings = {})
        : world(settings), ground(add<PlaneCollider>()) {}

    RigidBody& body(const RigidBodySettings& settings) {
        bodies.push_back(std::make_unique<RigidBody>(world, settings));
        return *bodies.back();
    }
    RigidBody& box(const glm::vec3& position, const glm::vec3& halfExtents, float mass) {
        RigidBody& b = body({.mass = mass, .position = position});
        add<BoxCollider>(halfExtents, ColliderSettings{.body = &b});
        return b;
    }
    RigidBody& sphere(const glm::vec3& position, float radius, float mass) {
        RigidBody& b = body({.mass = mass, .position = position});
        add<SphereCollider>(radius, ColliderSettings{.body = &b});
        return b;
    }
    template <class T, class... Args> T& add(Args&&... args) {
        auto collider = std::make_unique<T>(world, std::forward<Args>(args)...);
        T& result = *collider;
        colliders.push_back(std::move(collider));
        return result;
    }
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest step: 0.5 s at 0.02 s is 25 steps, even when the float
        // quotient falls just below 25.
        const int steps = static_cast<int>(seconds / world.settings().fixedStep + 0.5f);
        for (int i = 0; i < steps; ++i) world.step();
    }

    PhysicsWorld world;
    // Declared after the world: destroyed before it.
    std::vector<std::unique_ptr<Collider>> colliders;
    std::vector<std::unique_ptr<RigidBody>> bodies;
    // Stays last: its initialiser calls add, which needs world and colliders already built.
    PlaneCollider& ground;
};

} // namespace cf::test
