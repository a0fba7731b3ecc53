/*
 * Checks hinge and six-axis joints by what they do to the bodies they tie together. Typically a
 * test ties a body to a kinematic one or to the world, sets up a motor, spring, limit or drive,
 * lets the scene run, and compares angle, speed or position with what the settings call for.
 * Joints are declared after their scene, so they are destroyed while the world still exists. Joint
 * angles and speeds are in degrees, body spins in radians.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/SixAxisJoint.h"

using namespace cf;
using cf::test::PhysicsScene;
using cf::test::weightless;

TEST(HingeJoint, MotorReachesItsTargetWithANaturalSign) {
    for (float target : {90.0f, -240.0f}) {
        SCOPED_TRACE(target);
        PhysicsScene scene(weightless());
        RigidBody& frame = scene.box({0, 3, 0}, glm::vec3(0.3f), 50);
        frame.setKinematic(true);
        RigidBody& wheel = scene.sphere({1, 3, 0}, 0.5f, 8);
        // The anchor is in the frame's space, so (1, 0, 0) is the wheel's centre, and the axis
        // runs through it.
        HingeJoint axle(scene.world, frame, &wheel, {1, 0, 0}, {1, 0, 0});
        // 50 N·m over 0.8 kg·m² gives 62.5 rad/s², so even -240°/s (4.2 rad/s) is reached in under
        // 0.1 s.
        axle.setMotor({.targetVelocity = target, .force = 50});
        axle.setUseMotor(true);
        scene.run(2);
        EXPECT_NEAR(axle.velocity(), target, 1);
        // Positive targets turn B positively about the axis.
        EXPECT_NEAR(glm::degrees(wheel.angularVelocity().x), target, 1);
        EXPECT_NEAR(wheel.position().x, 1, 1e-3f);
    }
}

TEST(HingeJoint, MotorTorqueIsCapped) {
    PhysicsScene scene(weightless());
    RigidBody& frame = scene.box({0, 3, 0}, glm::vec3(0.3f), 50);
    frame.setKinematic(true);
    RigidBody& wheel = scene.sphere({1, 3, 0}, 0.5f, 8); // inertia 0.8 kg·m²
    wheel.setAngularDrag(0);
    HingeJoint axle(scene.world, frame, &wheel, {1, 0, 0}, {1, 0, 0});
    // The target, about 175 rad/s, is out of reach in 1 s, so the motor pushes at its cap
    // throughout.
    axle.setMotor({.targetVelocity = 10000, .force = 4});
    axle.setUseMotor(true);
    scene.run(1);
    // 4 N·m over 0.8 kg·m² for 1 s: 5 rad/s.
    EXPECT_NEAR(wheel.angularVelocity().x, 5, 0.1f);
}

TEST(HingeJoint, FreeSpinMotorDoesNotBrake) {
    PhysicsScene scene(weightless());
    RigidBody& frame = scene.box({0, 3, 0}, glm::vec3(0.3f), 50);
    frame.setKinematic(true);
    RigidBody& wheel = scene.sphere({1, 3, 0}, 0.5f, 8);
    wheel.setAngularDrag(0);
    HingeJoint axle(scene.world, frame, &wheel, {1, 0, 0}, {1, 0, 0});
    // The wheel starts at 400°/s, above the target. A motor that brakes would bring it down to 90
    // in about 0.04 s with this force.
    axle.setMotor({.targetVelocity = 90, .force = 100, .freeSpin = true});
    axle.setUseMotor(true);
    wheel.setAngularVelocity({glm::radians(400.0f), 0, 0});
    scene.run(1);
    EXPECT_NEAR(axle.velocity(), 400, 2);
}

TEST(HingeJoint, SpringReturnsToItsTargetAngle) {
    PhysicsScene scene(weightless());
    RigidBody& post = scene.box({0, 3, 0}, glm::vec3(0.2f), 50);
    post.setKinematic(true);
    RigidBody& arm = scene.box({0, 3, 1}, {0.1f, 0.1f, 0.8f}, 10);
    HingeJoint steering(scene.world, post, &arm, {0, 0, 0.2f}, {0, 1, 0});
    steering.setSpring({.spring = 400, .damper = 60, .targetPosition = 30});
    steering.setUseSpring(true);
    scene.run(3);
    EXPECT_NEAR(steering.angle(), 30, 0.5f);
    steering.setSpring({.spring = 400, .damper = 60, .targetPosition = -20});
    scene.run(3);
    EXPECT_NEAR(steering.angle(), -20, 0.5f);
}

TEST(HingeJoint, LimitsStopTheSwing) {
    PhysicsScene scene;
    RigidBody& post = scene.box({0, 3, 0}, glm::vec3(0.2f), 50);
    post.setKinematic(true);
    RigidBody& door = scene.box({0, 3, 1}, {0.1f, 0.1f, 0.8f}, 10);
    // The door starts level and gravity swings it about the x axis; the sign of the angle is left
    // open by the abs below.
    HingeJoint hinge(scene.world, post, &door, {0, 0, 0.2f}, {1, 0, 0});
    hinge.setLimits({.min = -30, .max = 30});
    hinge.setUseLimits(true);
    scene.run(3);
    EXPECT_NEAR(std::abs(hinge.angle()), 30, 1.5f);
}

namespace {

// An axle body that only slides, with a rolling wheel on a hinge.
struct RollingWheel {
    explicit RollingWheel(PhysicsScene& scene)
        : hub(scene.body({.mass = 10, .freeze = Freeze::Rotation | Freeze::PositionX,
                          .position = {0, 0.5f, 0}})),
          wheel(scene.sphere({0, 0.5f, 0}, 0.5f, 8)),
          axle(scene.world, hub, &wheel, {0, 0, 0}, {1, 0, 0}) {
        wheel.colliders()[0]->setMaterial({.friction = 1});
        const glm::vec3 v(0, 0, 10);
        hub.setVelocity(v);
        wheel.setVelocity(v);
        // 10 m/s over a 0.5 m radius is 20 rad/s: the wheel rolls without slipping from the first
        // step.
        wheel.setAngularVelocity({v.z / 0.5f, 0, 0});
    }
    RigidBody& hub;
    RigidBody& wheel;
    HingeJoint axle;
};

} // namespace

TEST(HingeJoint, SpinLockBrakesARollingWheel) {
    PhysicsScene scene;
    RollingWheel free(scene);
    scene.run(0.5f);
    EXPECT_GT(free.hub.velocity().z, 9);

    PhysicsScene brakedScene;
    RollingWheel braked(brakedScene);
    brakedScene.run(0.5f);
    braked.axle.setSpinLocked(true);
    EXPECT_TRUE(braked.axle.isSpinLocked());
    // Stopping from nearly 10 m/s in 2.5 s takes about 4 m/s², which has to come from the ground's
    // grip on the locked wheel.
    brakedScene.run(2.5f);
    EXPECT_LT(braked.hub.velocity().z, 0.3f);
    EXPECT_NEAR(braked.axle.velocity(), 0, 1);
    braked.axle.setSpinLocked(false);
    // The hub gets a new speed while the wheel stands still, so the wheel can pass 100°/s only if
    // it turns freely again.
    braked.hub.setVelocity({0, 0, 5});
    brakedScene.run(0.5f);
    EXPECT_GT(std::abs(braked.axle.velocity()), 100);
}

TEST(SixAxisJoint, SpringHoldsAWeightWithTheExpectedSag) {
    struct Case {
        float spring, damper; // N/m, N·s/m
    };
    for (const Case& c : {Case{10000, 2000}, Case{600, 400}, Case{200000, 8000}}) {
        SCOPED_TRACE(c.spring);
        PhysicsScene scene;
        RigidBody& load = scene.box({0, 5, 0}, glm::vec3(0.3f), 100);
        SixAxisJoint suspension(scene.world, load, nullptr, {0, 0, 0});
        suspension.setLinearMotion(JointAxis::Y, JointMotion::Free);
        suspension.setLinearDrive(JointAxis::Y, {.positionSpring = c.spring, .positionDamper = c.damper});
        // The softest case decays with 2m / c = 200 / 400 = 0.5 s, so 8 s leave next to nothing of
        // the swing.
        scene.run(8);
        const float sag = 100 * 9.81f / c.spring;
        // The sag runs from 4.9 mm to 1.6 m; the fixed 1 mm keeps the stiffest case from asking
        // for a tolerance of 0.1 mm.
        EXPECT_NEAR(5 - load.position().y, sag, 0.02f * sag + 1e-3f);
        // B (the world) sits above A's sagged anchor.
        EXPECT_NEAR(suspension.relativePosition().y, sag, 0.02f * sag + 1e-3f);
        EXPECT_NEAR(load.position().x, 0, 1e-4f);
    }
}

TEST(SixAxisJoint, DrivesFollowTargetsAndForceCaps) {
    PhysicsScene scene;
    RigidBody& load = scene.box({0, 5, 0}, glm::vec3(0.3f), 100);
    SixAxisJoint joint(scene.world, load, nullptr, {0, 0, 0});
    joint.setLinearMotion(JointAxis::Y, JointMotion::Free);
    joint.setLinearMotion(JointAxis::X, JointMotion::Limited);
    joint.setLinearLimit(0.25f);
    joint.setLinearDrive(JointAxis::X, {.positionSpring = 20000, .positionDamper = 3000});
    joint.setLinearDrive(JointAxis::Y, {.positionSpring = 20000, .positionDamper = 3000});
    // B relative to A at -0.5 m along x: A moves +0.5 m, but the limit stops it at 0.25 m.
    joint.setTargetPosition({-0.5f, 0, 0});
    scene.run(4);
    EXPECT_NEAR(load.position().x, 0.25f, 0.01f);
    EXPECT_NEAR(5 - load.position().y, 981.0f / 20000, 2e-3f);
    // A cap below the weight cannot hold it.
    joint.setLinearDrive(JointAxis::Y, {.positionSpring = 20000, .positionDamper = 3000, .maximumForce = 500});
    scene.run(1);
    // 981 N of weight against 500 N leaves 4.8 m/s², a drop of about 2.4 m in 1 s.
    EXPECT_LT(load.position().y, 4);
}

TEST(SixAxisJoint, AngularDriveTurnsToTargetAngles) {
    PhysicsScene scene(weightless());
    RigidBody& post = scene.box({0, 3, 0}, glm::vec3(0.2f), 50);
    post.setKinematic(true);
    RigidBody& arm = scene.box({0, 3, 1}, {0.1f, 0.1f, 0.8f}, 10);
    SixAxisJoint joint(scene.world, post, &arm, {0, 0, 0.2f});
    joint.setAngularMotion(JointAxis::Z, JointMotion::Free);
    joint.setAngularDrive({.positionSpring = 500, .positionDamper = 80});
    joint.setTargetAngles({0, 0, 25});
    scene.run(3);
    EXPECT_NEAR(joint.relativeAngles().z, 25, 0.5f);
}

TEST(Joint, SurvivesItsBodyAndFollowsCentreOfMassMoves) {
    PhysicsScene scene;
    RigidBody& anchor = scene.box({0, 3, 0}, glm::vec3(0.2f), 50);
    anchor.setKinematic(true);
    auto pendulum = std::make_unique<RigidBody>(scene.world, RigidBodySettings{.mass = 5, .position = {0, 2, 0}});
    HingeJoint hinge(scene.world, anchor, pendulum.get(), {0, -1, 0}, {1, 0, 0});
    // The centre moves after the hinge exists. The hinge has to keep its anchor at the same point
    // of the body, or it would pull the body 0.5 m out of place.
    pendulum->setCenterOfMass({0, -0.5f, 0});
    scene.run(1);
    EXPECT_LT(glm::length(pendulum->position() - glm::vec3(0, 2, 0)), 1e-3f);
    // The body goes before the hinge here; the hinge drops its pointer and must still take calls
    // and a step.
    pendulum.reset();
    EXPECT_EQ(hinge.bodyB(), nullptr);
    hinge.setSpinLocked(true);
    scene.run(0.1f);
}
