/*
 * Checks the world as a whole: bodies coming to rest, gravity changes, layer filters, raycasts and
 * repeatable results. Scenes are set up through PhysicsScene, and colliders that need a layer or
 * trigger flag go through add with their own settings, since box and sphere take neither. The last
 * test runs one busy scene twice and compares a hash of the final poses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "PhysicsTestScene.h"
#include "engine/physics/HingeJoint.h"

using namespace cf;
using cf::test::PhysicsScene;

TEST(PhysicsWorld, DroppedBoxComesToRestOnTheGround) {
    PhysicsScene scene;
    RigidBody& box = scene.box({0, 2, 0}, glm::vec3(0.5f), 10);
    scene.run(3);
    EXPECT_LT(glm::length(box.velocity()), 0.01f);
    EXPECT_LT(glm::length(box.angularVelocity()), 0.01f);
    EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
    // No creeping or jitter once resting.
    const glm::vec3 rested = box.position();
    scene.run(2);
    EXPECT_LT(glm::length(box.position() - rested), 1e-3f);
}

TEST(PhysicsWorld, SetGravityReachesSleepingBodies) {
    PhysicsScene scene;
    RigidBody& box = scene.box({0, 0.5f, 0}, glm::vec3(0.5f), 1);
    scene.run(3);
    // The test means something only if the box sleeps here: the new gravity has to wake it.
    ASSERT_TRUE(box.isSleeping());
    scene.world.setGravity({0, 9.81f, 0});
    scene.run(1);
    // ½ · 9.81 · 1² lifts it from 0.5 to about 5.4.
    EXPECT_GT(box.position().y, 4.0f);
}

TEST(PhysicsWorld, LayersThatDoNotCollidePassThrough) {
    PhysicsScene scene;
    scene.ground.setLayer(1);
    RigidBody& ghost = scene.body({.position = {0, 1, 0}});
    scene.add<SphereCollider>(0.5f, ColliderSettings{.body = &ghost, .layer = 3});
    RigidBody& solid = scene.sphere({3, 1, 0}, 0.5f, 1);
    scene.world.setLayersCollide(1, 3, false);
    // Asked in the other order than it was set: the rule holds for the pair, not for a direction.
    EXPECT_FALSE(scene.world.layersCollide(3, 1));
    scene.run(1.5f);
    // 1.5 s of free fall is about 11 m, which ends far below the ground.
    EXPECT_LT(ghost.position().y, -2.0f);
    EXPECT_NEAR(solid.position().y, 0.5f, 0.02f);
}

TEST(PhysicsWorld, RaycastHonoursLayerMasksAndTriggers) {
    PhysicsScene scene;
    scene.ground.setLayer(0);
    RigidBody& near = scene.body({.kinematic = true, .position = {0, 1, 2}});
    scene.add<BoxCollider>(glm::vec3(0.5f), ColliderSettings{.body = &near, .layer = 4});
    auto& trigger = scene.add<SphereCollider>(
        0.5f, ColliderSettings{.position = {0, 1, 4}, .trigger = true, .layer = 5});
    RigidBody& far = scene.body({.kinematic = true, .position = {0, 1, 6}});
    auto& farFirst = scene.add<BoxCollider>(glm::vec3(0.5f),
                                            ColliderSettings{.body = &far, .layer = 6});
    // Part of the same body as farFirst, but on another layer. A ray masked to layer 7 has to pass
    // through farFirst and hit this one at 8 - 0.5 = 7.5.
    auto& farSecond = scene.add<BoxCollider>(
        glm::vec3(0.5f), ColliderSettings{.body = &far, .position = {0, 0, 2}, .layer = 7});

    struct Case {
        uint32_t mask;
        bool triggers;
        const Collider* expected;
        float distance;
    };
    const Case cases[] = {
        {AllLayers, false, near.colliders()[0], 1.5f},
        {layerBit(5) | layerBit(6), false, &farFirst, 5.5f},
        {layerBit(5) | layerBit(6), true, &trigger, 3.5f},
        {layerBit(7), false, &farSecond, 7.5f},
        {layerBit(9), false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto hit = scene.world.raycast({0, 1, 0}, {0, 0, 1}, 100, c.mask, c.triggers);
        if (c.expected == nullptr) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, c.expected);
        // For the static trigger both sides are null.
        EXPECT_EQ(hit->body, c.expected->body());
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    }
    auto down = scene.world.raycast({10, 5, 0}, {0, -1, 0}, 10, layerBit(0));
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->collider, &scene.ground);
    EXPECT_NEAR(down->point.y, 0, 1e-4f);
    // Four metres down from y = 5 end at y = 1, short of the ground.
    EXPECT_FALSE(scene.world.raycast({10, 5, 0}, {0, -1, 0}, 4, layerBit(0)).has_value());
}

namespace {

// Boxes tumbling onto each other and a motor-driven wheel on an arm; returns a hash of
// every pose after two simulated seconds.
uint64_t scriptedSceneHash() {
    PhysicsScene scene;
    for (int i = 0; i < 12; ++i) {
        const float x = static_cast<float>(i % 4) * 0.7f;
        RigidBody& box = scene.box({x, 1.0f + 0.9f * static_cast<float>(i), 0.3f * static_cast<float>(i % 3)},
                                   glm::vec3(0.4f), 5);
        box.setAngularVelocity({0.3f * static_cast<float>(i), 1, 0});
    }
    RigidBody& arm = scene.box({-4, 1, 0}, {0.2f, 0.2f, 1}, 20);
    RigidBody& wheel = scene.sphere({-4, 1, 1.5f}, 0.6f, 8);
    HingeJoint axle(scene.world, arm, &wheel, {0, 0, 1.5f}, {1, 0, 0});
    axle.setMotor({.targetVelocity = 360, .force = 200});
    axle.setUseMotor(true);
    uint64_t hash = 1469598103934665603ull;
    for (int step = 0; step < 100; ++step) {
        scene.world.step();
        // The first body is the first box, since body appends and the ground is no body. It gets
        // ten pushes, at steps 0, 10 and so on to 90.
        if (step % 10 == 0) scene.bodies.front()->addForce({0, 50, 10}, ForceMode::Impulse);
    }
    for (const auto& body : scene.bodies) {
        const glm::vec3 p = body->position();
        const glm::quat q = body->rotation();
        const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        for (float v : values) {
            uint32_t bits;
            // Copies the bits, so poses that differ in the last bit, or 0 and -0, count as
            // different.
            std::memcpy(&bits, &v, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    }
    return hash;
}

} // namespace

TEST(PhysicsWorld, SameInputsGiveSameResults) {
    // The two runs are compared with each other, not with a stored number, so a change that alters
    // the poses in both the same way passes.
    EXPECT_EQ(scriptedSceneHash(), scriptedSceneHash());
}
