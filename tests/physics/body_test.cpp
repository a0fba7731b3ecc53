/*
 * Checks how a rigid body's velocity, pose, mass properties and sleep state answer its setters and
 * the world's steps. Each test builds a scene of its own, changes a body, steps the world where
 * time has to pass, and compares the result with a value worked out by hand. Weightless scenes
 * keep gravity out of the sums, while the others use it as the sign that a body is free to fall.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

using namespace cf;
using cf::test::PhysicsScene;
using cf::test::weightless;

TEST(RigidBody, ForceModesChangeVelocityByTheirDefinition) {
    struct Case {
        ForceMode mode;
        float expectedSpeed; // m/s after one 0.02 s step, 2 kg body, argument 10
    };
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PhysicsScene scene(weightless());
        RigidBody& body = scene.sphere({0, 5, 0}, 0.5f, 2);
        body.setAngularDrag(0);
        body.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        body.addForce({0, 0, 10}, c.mode, Space::Local); // local +z is world +x here
        body.addTorque({0, 10, 0}, c.mode);
        // Force and Acceleration act over a step, so the check waits for one: 10 N / 2 kg · 0.02 s
        // = 0.1 m/s, against 5 m/s for the impulse.
        scene.world.step();
        EXPECT_NEAR(body.velocity().x, c.expectedSpeed, 1e-3f);
        EXPECT_NEAR(body.velocity().z, 0, 1e-4f);
        // Sphere inertia 0.4·m·r² = 0.2 kg·m²: torque divides by it where mass would.
        const float expectedSpin = c.mode == ForceMode::Force     ? 10.0f / 0.2f * 0.02f
                                   : c.mode == ForceMode::Impulse ? 10.0f / 0.2f
                                                                  : c.expectedSpeed;
        EXPECT_NEAR(body.angularVelocity().y, expectedSpin, 1e-3f * expectedSpin + 1e-4f);
    }
}

TEST(RigidBody, ForceAtPositionPushesAndTurns) {
    PhysicsScene scene(weightless());
    RigidBody& body = scene.sphere({0, 5, 0}, 0.5f, 2);
    body.addForceAtPosition({0, 0, 10}, {1, 5, 0}, ForceMode::Impulse);
    // No step has run yet, so an impulse has to change the velocity within the call: 10 N·s / 2 kg
    // = 5 m/s.
    EXPECT_NEAR(body.velocity().z, 5, 1e-4f);
    // r × J = (1,0,0) × (0,0,10) = (0,-10,0) over inertia 0.2.
    EXPECT_NEAR(body.angularVelocity().y, -50, 1e-2f);
}

TEST(RigidBody, DragScalesVelocityPerSubstep) {
    PhysicsScene scene(weightless());
    RigidBody& body = scene.sphere({0, 5, 0}, 0.5f, 2);
    body.setLinearDrag(1);
    body.setVelocity({10, 0, 0});
    scene.world.step();
    // Two substeps of 0.01 s each divide by 1 + drag · 0.01, so 10 m/s drops to 10 / 1.0201 ≈ 9.80
    // m/s.
    EXPECT_NEAR(body.velocity().x, 10 / (1.01f * 1.01f), 1e-3f);
}

TEST(RigidBody, FreezeFlagsHoldTheirAxes) {
    PhysicsScene scene(weightless());
    RigidBody& body = scene.box({1, 5, 2}, {0.5f, 0.3f, 0.2f}, 3);
    body.setFreeze(Freeze::PositionX | Freeze::RotationY | Freeze::RotationZ);
    // Pins the numeric value of the combined flags, so renumbering them fails here.
    ASSERT_EQ(body.freeze(), 98u);
    for (int i = 0; i < 50; ++i) {
        body.addForce({40, 30, -20});
        body.addTorque({5, 7, -9});
        scene.world.step();
    }
    EXPECT_FLOAT_EQ(body.position().x, 1);
    EXPECT_GT(body.position().y, 6);
    EXPECT_LT(body.position().z, 1);
    // Only rotation about x is left: the box's x axis stays where it was.
    const glm::vec3 xAxis = body.rotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(xAxis.x, 1, 1e-4f);
    EXPECT_GT(body.angularVelocity().x, 10);
    EXPECT_NEAR(body.angularVelocity().y, 0, 1e-6f);
    EXPECT_NEAR(body.angularVelocity().z, 0, 1e-6f);
}

TEST(RigidBody, KinematicBodyIgnoresGravityAndPushesDynamicOnes) {
    PhysicsScene scene;
    // Its underside is at 0.1 m, so gravity would have room to pull it down if the kinematic
    // switch did not hold it.
    RigidBody& pusher = scene.box({-2, 0.6f, 0}, glm::vec3(0.5f), 50);
    pusher.setKinematic(true);
    RigidBody& crate = scene.box({0, 0.5f, 0}, glm::vec3(0.4f), 5);
    for (int i = 0; i < 100; ++i) {
        const glm::vec3 p = pusher.position();
        pusher.moveTo(p + glm::vec3(0.04f, 0, 0), pusher.rotation()); // 2 m/s
        scene.world.step();
    }
    EXPECT_NEAR(pusher.position().y, 0.6f, 1e-5f);
    // 100 moves of 0.04 m take it from -2 to 2. Its front face is then at 2.5, which pushes a
    // crate of half width 0.4 to about 2.9.
    EXPECT_NEAR(pusher.position().x, 2, 1e-3f);
    EXPECT_GT(crate.position().x, 2.3f);
    EXPECT_NEAR(pusher.velocity().x, 2, 1e-2f);
}

TEST(RigidBody, KinematicSwitchesAtRunTime) {
    PhysicsScene scene;
    RigidBody& body = scene.sphere({0, 10, 0}, 0.5f, 1);
    scene.run(0.5f);
    body.setKinematic(true);
    const float heldAt = body.position().y;
    scene.run(0.5f);
    EXPECT_FLOAT_EQ(body.position().y, heldAt);
    body.setKinematic(false);
    // Starting from rest leaves the fall to gravity alone: ½ · 9.81 · 0.5² ≈ 1.2 m, past the 1 m
    // asked for.
    body.setVelocity(glm::vec3(0));
    scene.run(0.5f);
    EXPECT_LT(body.position().y, heldAt - 1);
}

TEST(RigidBody, ADisabledBodyLeavesTheSimulationAndCanStillBeDestroyed) {
    PhysicsScene scene;
    RigidBody& body = scene.sphere({0, 10, 0}, 0.5f, 1);
    body.setEnabled(false);
    scene.run(0.5f);
    EXPECT_FLOAT_EQ(body.position().y, 10) << "no gravity while disabled";
    // The ray ends at y = 5, short of the ground, so a miss means that the disabled ball is out of
    // queries too.
    EXPECT_FALSE(scene.world.raycast({0, 20, 0}, {0, -1, 0}, 15).has_value());
    body.setEnabled(true);
    scene.run(0.5f);
    EXPECT_LT(body.position().y, 9.5f);
    body.setEnabled(false);
    scene.bodies.clear(); // its collider stays behind as a static one
    // Stepping after the body is gone shows that the world no longer reaches for it.
    scene.world.step();
}

TEST(RigidBody, MovingTheCentreOfMassKeepsThePose) {
    PhysicsScene scene(weightless());
    RigidBody& body = scene.box({1, 2, 3}, {1, 0.2f, 0.5f}, 10);
    body.setRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 0))));
    const glm::vec3 p = body.position();
    const glm::quat q = body.rotation();
    body.setCenterOfMass({0.8f, -0.1f, 0});
    EXPECT_LT(glm::length(body.position() - p), 1e-5f);
    EXPECT_GT(glm::dot(body.rotation(), q), 0.99999f);
    EXPECT_LT(glm::length(body.worldCenterOfMass() - (p + q * glm::vec3(0.8f, -0.1f, 0))), 1e-5f);
    scene.run(1);
    EXPECT_LT(glm::length(body.position() - p), 1e-5f);
    // Spinning now turns the body about the new centre, which therefore stays put.
    const glm::vec3 centre = body.worldCenterOfMass();
    body.setAngularVelocity({0, 2, 0});
    scene.run(1);
    EXPECT_LT(glm::length(body.worldCenterOfMass() - centre), 1e-4f);
    EXPECT_GT(glm::length(body.position() - p), 0.1f);
}

TEST(RigidBody, CollidersGiveVolumeWeightedCentreAndInertia) {
    PhysicsScene scene(weightless());
    RigidBody& body = scene.body({.mass = 9});
    scene.add<BoxCollider>(glm::vec3(0.5f), ColliderSettings{.body = &body, .position = {-1, 0, 0}});
    // Twice the volume on the right: the centre is a third of the way to it.
    scene.add<BoxCollider>(glm::vec3(0.5f, 0.5f, 1.0f),
                           ColliderSettings{.body = &body, .position = {2, 0, 0}});
    EXPECT_NEAR(body.centerOfMass().x, 1, 1e-5f);
    // Parallel axes: 3 kg at 2 m and 6 kg at 1 m from the centre, about y.
    EXPECT_GT(body.inertia().y, 3 * 4 + 6 * 1);
    // Both boxes sit on the x axis, so their offsets add nothing to the inertia about x.
    EXPECT_LT(body.inertia().x, body.inertia().y);
    // The centre of mass moved to x = 1, but position reports the body's origin, which has not
    // moved.
    EXPECT_EQ(body.position(), glm::vec3(0));
}

TEST(RigidBody, SleepsWhenRestingAndWakesOnDemand) {
    PhysicsScene scene;
    RigidBody& box = scene.box({0, 0.5f, 0}, glm::vec3(0.5f), 1);
    scene.run(3);
    EXPECT_TRUE(box.isSleeping());
    box.wakeUp();
    EXPECT_FALSE(box.isSleeping());
    // The same 3 s that put it to sleep before must now leave it awake.
    box.setCanSleep(false);
    scene.run(3);
    EXPECT_FALSE(box.isSleeping());
}
