/*
 * Checks that colliders can change shape while the simulation runs, and that triangle meshes,
 * convex hulls and materials behave in contact. Tests reach a shape through its body's collider
 * list or keep the reference that add returns, then let the world step and read the outcome from
 * the body's height, speed or inertia. The log is shared between tests, so the one that reads it
 * clears it first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestScene.h"
#include "engine/core/Log.h"

using namespace cf;
using cf::test::PhysicsScene;

TEST(Collider, SphereRadiusChangesAtRunTime) {
    PhysicsScene scene;
    RigidBody& ball = scene.sphere({0, 0.5f, 0}, 0.5f, 2);
    // The cast holds because sphere gives the body one SphereCollider as its first collider.
    auto& shape = static_cast<SphereCollider&>(*ball.colliders()[0]);
    scene.run(1);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.01f);
    const float smallInertia = ball.inertia().x;
    shape.setRadius(1.2f);
    EXPECT_FLOAT_EQ(shape.radius(), 1.2f);
    // A solid sphere's inertia grows with r² at fixed mass: 0.2 · 1.44 / 0.25 = 1.152 kg·m².
    EXPECT_NEAR(ball.inertia().x, smallInertia * 1.2f * 1.2f / 0.25f, 1e-4f);
    // The grown ball starts 0.7 m deep in the ground, and contact has to lift it from 0.5 to 1.2.
    scene.run(2);
    EXPECT_NEAR(ball.position().y, 1.2f, 0.01f);
    auto hit = scene.world.raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 2.4f, 0.01f);
}

TEST(Collider, BoxHalfExtentsChangeAtRunTime) {
    PhysicsScene scene;
    RigidBody& crate = scene.box({0, 0.5f, 0}, glm::vec3(0.5f), 2);
    auto& shape = static_cast<BoxCollider&>(*crate.colliders()[0]);
    shape.setHalfExtents({1, 2, 1});
    EXPECT_LT(glm::length(shape.halfExtents() - glm::vec3(1, 2, 1)), 1e-5f);
    scene.run(2);
    EXPECT_NEAR(crate.position().y, 2, 0.02f);
}

namespace {

// A flat floor of `cells` × `cells` squares of `size` m, two triangles each, centred on x/z.
MeshCollider& triangulatedFloor(PhysicsScene& scene, int cells, float size) {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    const float half = static_cast<float>(cells) * size * 0.5f;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            vertices.push_back({static_cast<float>(x) * size - half, 0, static_cast<float>(z) * size - half});
        }
    }
    const auto row = static_cast<uint32_t>(cells + 1);
    for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z) {
        for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x) {
            const uint32_t i = z * row + x;
            // The winding turns both normals up. With 2 cells a row has 3 vertices, so the first
            // square gives 0, 3, 1 and 1, 3, 4.
            indices.insert(indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    }
    return scene.add<MeshCollider>(vertices, indices, false);
}

} // namespace

TEST(Collider, FastSphereOnTriangleMeshIsNotKickedUp) {
    PhysicsScene scene;
    // The plane lies at the mesh's height and would carry the ball in its place.
    scene.ground.setEnabled(false);
    triangulatedFloor(scene, 120, 2);
    RigidBody& wheel = scene.sphere({0, 0.45f, -100}, 0.45f, 60);
    wheel.setAngularDrag(0);
    scene.run(0.5f);
    // Rolling diagonally crosses both the cell edges and the diagonals of the triangles.
    const glm::vec3 velocity = glm::normalize(glm::vec3(0.3f, 0, 1)) * 35.0f;
    wheel.setVelocity(velocity);
    // Spin that matches the speed, 35 / 0.45 ≈ 78 rad/s, so the ball rolls from the start and does
    // not have to slip first.
    wheel.setAngularVelocity(glm::cross(glm::vec3(0, 1, 0), velocity) / 0.45f);
    float highest = 0;
    float fastestUp = 0;
    for (int i = 0; i < 250; ++i) {
        scene.world.step();
        highest = std::max(highest, wheel.position().y);
        fastestUp = std::max(fastestUp, wheel.velocity().y);
    }
    EXPECT_GT(wheel.position().z, 60);
    EXPECT_LT(fastestUp, 0.2f);
    EXPECT_LT(highest, 0.45f + 0.01f);
}

TEST(Collider, TriangleMeshCannotBeSolidOnABody) {
    Log::setQuiet(true);
    Log::takeCaptured();
    PhysicsScene scene;
    RigidBody& body = scene.body({.position = {0, 3, 0}});
    const glm::vec3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const uint32_t indices[] = {0, 1, 2};
    scene.add<MeshCollider>(vertices, indices, false, ColliderSettings{.body = &body});
    EXPECT_NE(Log::takeCaptured().find("make the mesh convex"), std::string::npos);
    // Reached even when the check fails, since EXPECT does not return; the quiet setting is static
    // and would carry over to later tests.
    Log::setQuiet(false);
}

TEST(Collider, ConvexMeshRestsOnItsHull) {
    PhysicsScene scene;
    RigidBody& body = scene.body({.mass = 4, .position = {0, 2, 0}});
    const glm::vec3 tetrahedron[] = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 1.5f, 0}};
    // The index list is empty: the hull is built from the points alone.
    auto& hull = scene.add<MeshCollider>(tetrahedron, std::span<const uint32_t>(), true,
                                         ColliderSettings{.body = &body});
    EXPECT_TRUE(hull.isConvex());
    scene.run(3);
    EXPECT_LT(glm::length(body.velocity()), 0.01f);
    // Resting on its flat base, grown by Bullet's margin.
    EXPECT_NEAR(body.position().y, 0.04f, 0.02f);
}

TEST(Collider, RestitutionCombinesPerMaterial) {
    struct Case {
        float restitution;
        CombineRule rule;
        float minBounce, maxBounce; // m, peak height after the first bounce
    };
    const Case cases[] = {
        {0, CombineRule::Average, 0, 0.05f},
        {1, CombineRule::Maximum, 1.8f, 2.1f},
        {1, CombineRule::Average, 0.35f, 0.65f}, // 0.5 with the ground's 0: a quarter of the height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rule));
        PhysicsScene scene;
        RigidBody& ball = scene.sphere({0, 2.5f, 0}, 0.5f, 1);
        ball.colliders()[0]->setMaterial({.restitution = c.restitution, .restitutionCombine = c.rule});
        float peak = 0;
        bool bounced = false;
        for (int i = 0; i < 100; ++i) {
            scene.world.step();
            if (ball.velocity().y > 0.1f) bounced = true;
            // Falling again after the bounce means the top is passed. A ball that does not bounce
            // runs through the 100 steps with peak still 0.
            if (bounced && ball.velocity().y < 0) break;
            if (bounced) peak = std::max(peak, ball.position().y - 0.5f);
        }
        EXPECT_GE(peak, c.minBounce);
        EXPECT_LE(peak, c.maxBounce);
    }
}
