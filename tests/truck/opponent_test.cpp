// The opponent's driver: the steering law's targets, the two watchdogs and the race and
// derby targets, on a real truck in a headless scene.
#include "TruckTestScene.h"

#include "engine/components/Colliders.h"
#include "truck/AImodule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cf::test {
namespace {

// Each row is turned into a target position, and steerTowards has to give back the row's steer and
// throttle. The 35 degree row expects 20/45 * 0.5 + 0.1, about 0.322, while the far 100 degree row
// expects 30/45 + 0.1, about 0.767, with steer already at its limit of -1.
TEST(SteeringLaw, PointsAtTheTargetWithThrottleFromDistanceAndAngle) {
    struct Case {
        const char* what;
        float bearingDegrees; // clockwise from the heading, seen from above
        float distance;       // m
        float steer, throttle;
    };
    const vec3 heading(0, 0, 1);
    for (const Case& c : {Case{"straight ahead", 0, 45, 0, 1},
                          Case{"35 degrees right", 35, 20, 0.5f, 20.0f / 45 * 0.5f + 0.1f},
                          Case{"100 degrees left, far", -100, 30, -1, 30.0f / 45 + 0.1f},
                          Case{"100 degrees left, near: reversing", -100, 9, -1, -0.3f},
                          Case{"on the truck", 0, 0, 0, -0.1f}}) {
        SCOPED_TRACE(c.what);
        const vec3 at(4, 0, -7);
        const float bearing = glm::radians(c.bearingDegrees);
        // Bearing 0 points along +z, the heading, and 90 along +x, so a positive bearing pairs
        // with a positive steer. A distance of 0 puts the target exactly on the truck, where no
        // direction exists; the result must still be a finite number, as EXPECT_NEAR fails on NaN.
        const vec3 target = at + c.distance * vec3(std::sin(bearing), 0, std::cos(bearing));
        const Steering s = steerTowards(at, heading, target);
        EXPECT_NEAR(s.steer, c.steer, 1e-4f);
        EXPECT_NEAR(s.throttle, c.throttle, 1e-4f);
    }
}

class Opponent : public ::testing::Test {
  protected:
    explicit Opponent(float gravity = -13) : world(gravity) {}
    AImodule& opponent(vec3 at = vec3(0, 0.9f, 0)) {
        MonsterTruckController& truck = world.spawn("templates/trucks/base.json", at);
        driverOf(truck).controllable = false;
        AImodule& ai = *truck.gameObject().getComponent<AImodule>();
        ai.initiate();
        return ai;
    }
    GameObject& checkpoint(vec3 at) {
        return world.scene().instantiate(
            world.engine->assets().prefab("templates/track/checkpoint.json"), at, quat(1, 0, 0, 0));
    }
    TruckTestScene world;
};

class Floating : public Opponent {
  protected:
    // Without gravity the truck hangs where it was placed, so neither its wheels nor its ground
    // ray meet anything while the steps are counted.
    Floating() : Opponent(0) {}
};

TEST_F(Floating, BothWatchdogsResetAfter500StepsInTheAirTheWheelsFirst) {
    AImodule& ai = opponent(vec3(0, 40, 0));
    Transform& t = ai.transform();
    // Stops one step short of the limit, so the single step after it shows the exact step on which
    // the watchdogs fire.
    world.step(AImodule::watchdogSteps - 1);
    EXPECT_EQ(ai.resets, 0) << "499 steps without ground are allowed";
    const float before = t.position().y;
    world.step();
    // The ground ray, cast after the wheels' reset, misses again: two resets in one step.
    EXPECT_EQ(ai.resets, 2);
    EXPECT_NEAR(t.position().y, before + 2, 0.05f);
    // Another 499 steps must add no reset. A counter left at its limit by the first reset would
    // fire again at once.
    world.step(AImodule::watchdogSteps - 1);
    EXPECT_EQ(ai.resets, 2) << "both counters start afresh";
}

// Lying on its side against a wall that is not drivable ground: the wheels touch the wall,
// so only the ground ray's watchdog runs out.
TEST_F(Opponent, ATruckOnItsSideAgainstAWallIsResetByTheGroundRayAlone) {
    AImodule& ai = opponent(vec3(0, 2, 0));
    Transform& t = ai.transform();
    // A quarter roll turns the truck's up axis level, so up().y is about 0 and the wheels face the
    // wall placed 1.2 m along the negative up axis.
    t.setRotation(fromEuler(vec3(0, 0, 90)));
    GameObject& wall = world.scene().createObject("Wall");
    wall.layer = 1;
    wall.transform().setPosition(t.position() - t.up() * 1.2f);
    wall.addComponent<BoxColliderComponent>().size = vec3(1, 8, 12);
    world.scene().awaken(wall);
    const int wheelsOnTheWall = 20;
    world.step(wheelsOnTheWall);
    ASSERT_LT(std::abs(t.up().y), 0.5f) << "the truck should lie on its side";
    // 20 + (500 - 20 - 1) makes 499 steps in all, one below the limit. Had the wheels' watchdog
    // been counting too, the next step would give two resets, as it does in the floating test,
    // instead of one.
    world.step(AImodule::watchdogSteps - wheelsOnTheWall - 1);
    // Checked again just before the deadline: a truck that had rolled back onto its wheels by
    // itself would make the reset count meaningless.
    ASSERT_LT(std::abs(t.up().y), 0.5f);
    EXPECT_EQ(ai.resets, 0);
    world.step();
    EXPECT_EQ(ai.resets, 1);
    EXPECT_GT(t.up().y, 0.99f) << "set upright";
}

TEST_F(Opponent, RacesThroughItsCheckpointsInOrderAndCoastsAfterTheLast) {
    std::vector<Transform*> gates;
    for (vec3 at : {vec3(0, 0, 30), vec3(30, 0, 55), vec3(60, 0, 40)})
        gates.push_back(&checkpoint(at).transform());
    // Only the first gate starts active. At the end gates 0 and 1 must both be inactive, which
    // shows that the truck went through them on the way to the last.
    for (size_t i = 1; i < gates.size(); ++i)
        gates[i]->gameObject().setActive(false);
    AImodule& ai = opponent();
    MonsterTruckController& truck = *ai.truckController.get();
    // The gates must be in place before initiateTargetPosition(), which picks the first of them as
    // the target.
    truck.checkPoints = gates;
    ai.initiateTargetPosition();
    EXPECT_EQ(ai.targetPosition, gates[0]->position());

    world.seconds(2);
    EXPECT_LT(glm::length(truck.chassis()->velocity()), 0.5f) << "waits for \"GO!\"";
    ai.active = true;
    // The AI clears active itself after the last gate. The cap of 1500 steps turns a truck that
    // gets lost into a failed check instead of an endless loop.
    for (int step = 0; step < 30 * 50 && ai.active; ++step)
        world.step();
    EXPECT_FALSE(ai.active) << "never reached its last checkpoint";
    EXPECT_EQ(ai.resets, 0);
    EXPECT_FALSE(gates[0]->gameObject().activeSelf());
    EXPECT_FALSE(gates[1]->gameObject().activeSelf());
    world.step(2);
    EXPECT_EQ(truck.driverInput().throttle, 0);
    EXPECT_EQ(truck.driverInput().steer, 0);
    EXPECT_LE(truck.driverInput().brake, 0.1f) << "coasting on free wheels";
}

TEST_F(Opponent, InADerbyItChasesThePlayersTruck) {
    GameObject& player = world.spawn("templates/trucks/base.json", vec3(0, 0.9f, 30)).gameObject();
    AImodule& ai = opponent(vec3(25, 0.9f, 0));
    ai.demolitionMode = true;
    ai.targetDemolitionObject = &player;
    ai.active = true;
    world.step();
    EXPECT_EQ(ai.targetPosition, player.transform().position());
    float nearest = glm::distance(ai.transform().position(), player.transform().position());
    // The closest approach is kept over 400 steps because a truck may bounce off after a hit, so
    // the final distance alone would prove little. The two start about 39 m apart.
    for (int step = 0; step < 8 * 50; ++step) {
        world.step();
        nearest = std::min(nearest,
                           glm::distance(ai.transform().position(), player.transform().position()));
    }
    EXPECT_LT(nearest, 5.0f) << "rammed the player";
}

} // namespace
} // namespace cf::test
