// Test drives: the truck must accelerate, turn, climb, brake and rest like a monster truck.
// The measured figures are printed for the tuning notes.
#include "TruckTestScene.h"

#include "engine/components/Colliders.h"
#include "support/Drivers.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace cf::test {
namespace {

// Multiplying turns km/h into m/s and dividing turns it back: 50 * kmh is about 13.9 m/s.
constexpr float kmh = 1 / 3.6f;

struct Drive {
    // Must stay declared before `truck`: members are initialised in declaration order, and the
    // truck is spawned out of this world.
    TruckTestScene world;
    MonsterTruckController& truck;
    explicit Drive(vec3 at = vec3(0, 0.9f, 0)) : truck(world.spawn("templates/trucks/base.json", at)) {
        world.seconds(2); // settle on the springs
    }
    Transform& t() { return truck.transform(); }
    // The length of the whole velocity, so sliding sideways or bouncing counts too.
    float speed() { return glm::length(truck.chassis()->velocity()); }
};

TEST(DriveTest, AcceleratesToAPlausibleTopSpeed) {
    Drive d;
    driverOf(d.truck).onGas(true);
    // A to50 of -1 means 50 km/h was not reached, which fails the lower bound of 1.5 s.
    float to50 = -1, top = 0;
    for (int i = 1; i <= 750; ++i) {
        d.world.step();
        top = std::max(top, d.truck.speed);
        // Only the first crossing is kept; at step 200 it would give 200 * 0.02 = 4 s.
        if (to50 < 0 && d.truck.speed >= 50 * kmh) to50 = i * Time::fixedDeltaTime;
    }
    std::printf("[ measure  ] 0-50 km/h %.2f s, top speed %.1f km/h\n", to50, top / kmh);
    EXPECT_GT(to50, 1.5f);
    EXPECT_LT(to50, 8);
    EXPECT_GT(top, 60 * kmh);
    EXPECT_LT(top, 110 * kmh);
    EXPECT_GT(d.t().up().y, 0.9f);
}

TEST(DriveTest, TurnsAtModerateSpeedWithoutRollingOver) {
    Drive d;
    driverOf(d.truck).onGas(true);
    while (d.truck.speed < 30 * kmh) d.world.step();
    driverOf(d.truck).onGas(false);
    const float heading = d.t().eulerAngles().y;
    driverOf(d.truck).turnRight(true);
    // Tracked at each step, so that a lean the truck recovers from still counts; the limit of 0.7
    // is a tilt of about 45 degrees.
    float lowestUp = 1;
    for (int i = 0; i < 150; ++i) {
        d.world.step();
        lowestUp = std::min(lowestUp, d.t().up().y);
    }
    const float turned = deltaAngle(heading, d.t().eulerAngles().y);
    std::printf("[ measure  ] 3 s full right from 30 km/h: turned %.0f deg, lowest up.y %.2f\n", turned, lowestUp);
    EXPECT_GT(turned, 45);
    EXPECT_GT(lowestUp, 0.7f);
}

TEST(DriveTest, ClimbsATwentyDegreeRamp) {
    Drive d(vec3(0, 0.9f, 40));
    driverOf(d.truck).onGas(true);
    float highest = 0;
    // Ends after 15 s or at z = 115, whichever comes first. A rise of 10 m at 20 degrees takes 10
    // / tan 20, about 27 m of ramp.
    for (int i = 0; i < 750 && d.t().position().z < 115; ++i) {
        d.world.step();
        highest = std::max(highest, d.t().position().y);
    }
    std::printf("[ measure  ] ramp: highest %.1f m\n", highest);
    EXPECT_GT(highest, 10);
}

TEST(DriveTest, StopsWhenBraking) {
    Drive d;
    driverOf(d.truck).onGas(true);
    while (d.truck.speed < 40 * kmh) d.world.step();
    driverOf(d.truck).onGas(false);
    d.world.input().overrideAxis("Jump", 1);
    const float from = d.t().position().z;
    int steps = 0;
    // The cap of 500 steps (10 s) ends the loop for a truck that does not stop; the check below
    // then fails, as it allows less than 250 steps (5 s).
    while (d.speed() > 0.3f && steps < 500) {
        d.world.step();
        ++steps;
    }
    std::printf("[ measure  ] braking from 40 km/h: %.1f m, %.2f s\n", d.t().position().z - from,
                steps * Time::fixedDeltaTime);
    EXPECT_LT(steps, 250);
    EXPECT_GT(d.t().up().y, 0.8f);
}

TEST(DriveTest, RestsOnFlatGroundWithoutCreepOrJitter) {
    Drive d;
    d.world.seconds(3);
    const vec3 start = d.t().position();
    float fastest = 0;
    for (int i = 0; i < 500; ++i) {
        d.world.step();
        fastest = std::max(fastest, d.speed());
    }
    std::printf("[ measure  ] at rest: fastest %.4f m/s, drift %.4f m, sag %.3f m\n", fastest,
                glm::distance(start, d.t().position()), 0.9f - d.t().position().y);
    // The speed limit catches jitter that returns to the same place, the distance limit a slow
    // creep: 0.05 m over 10 s is only 0.005 m/s.
    EXPECT_LT(fastest, 0.05f);
    EXPECT_LT(glm::distance(start, d.t().position()), 0.05f);
}

} // namespace
} // namespace cf::test

namespace cf::test {
namespace {

// Records the largest contact force (impulse over the step) its object takes.
class ImpactProbe : public Component {
public:
    float largestVertical = 0, largestTotal = 0;
    void onCollisionEnter(const Collision& c) override { record(c); }
    // Lasting contact is recorded as well, since the peak can come in a step after the first
    // touch.
    void onCollisionStay(const Collision& c) override { record(c); }

private:
    void record(const Collision& c) {
        // Dividing by the step turns the impulse back into a force: 24 N s over 0.02 s is 1200 N.
        largestVertical = std::max(largestVertical, std::abs(c.impulse.y) / Time::fixedDeltaTime);
        largestTotal = std::max(largestTotal, glm::length(c.impulse) / Time::fixedDeltaTime);
    }
};

// The pointers do not own the probes, which belong to the wheels' objects, so they must not
// outlive the scene.
std::vector<ImpactProbe*> probeWheels(MonsterTruckController& truck) {
    std::vector<ImpactProbe*> probes;
    for (HingeJointComponent* wheel : truck.wheelJoints) probes.push_back(&wheel->gameObject().addComponent<ImpactProbe>());
    return probes;
}

float largestWheelForce(const std::vector<ImpactProbe*>& probes) {
    float f = 0;
    for (const ImpactProbe* p : probes) f = std::max(f, p->largestVertical);
    return f;
}

TEST(ImpactForces, LandingsGiveWheelForcesInTheGamesRanges) {
    struct Case {
        float height, atLeast, atMost;
    };
    // The small drop must stay under the 5000 N below which a wheel takes no damage, and the big
    // one must exceed it; 1e9 serves as no upper limit.
    for (const Case c : {Case{0.5f, 200, 4000}, Case{6, 5000, 1e9f}}) {
        TruckTestScene world;
        MonsterTruckController& truck = world.spawn("templates/trucks/base.json", vec3(0, 0.9f + c.height, 0));
        const auto probes = probeWheels(truck);
        world.seconds(2);
        const float landing = largestWheelForce(probes);
        std::printf("[ measure  ] landing from %.1f m: largest wheel vertical force %.0f N\n", c.height, landing);
        EXPECT_GT(landing, c.atLeast);
        EXPECT_LT(landing, c.atMost);
    }
}

TEST(ImpactForces, AFullSpeedHitIntoAWallIsAHeavyImpact) {
    TruckTestScene world;
    GameObject& wall = world.scene().createObject("Wall");
    wall.transform().setPosition(vec3(0, 2, -150)); // away from the ramp
    wall.addComponent<BoxColliderComponent>().size = vec3(40, 4, 1);
    world.scene().awaken(wall);
    MonsterTruckController& truck = world.spawn("templates/trucks/base.json", vec3(0, 0.9f, 0), 180);
    ImpactProbe& body = truck.gameObject().addComponent<ImpactProbe>();
    driverOf(truck).onGas(true);
    float fastest = 0;
    // Runs until the chassis first touches something; if that does not happen within 15 s the
    // force stays near 0 and the test fails.
    for (int i = 0; i < 750 && body.largestTotal == 0; ++i) {
        world.step();
        fastest = std::max(fastest, truck.speed);
    }
    // The force may go on growing after the first touch, so another 0.1 s is recorded.
    world.step(5);
    std::printf("[ measure  ] head-on at %.0f km/h: largest chassis contact force %.0f N\n", fastest / kmh,
                body.largestTotal);
    EXPECT_GT(body.largestTotal, 30000);
}

} // namespace
} // namespace cf::test
