// How the trucks feel, measured on the proving ground and printed for the tuning notes: the
// sprint of the cheapest and the dearest truck, the heading a full lock gives in its first
// second at speed, and how soon the body settles after a drop.
#include "TruckTestScene.h"

#include "support/Drivers.h"
#include "truck/Wheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace cf::test {
namespace {

constexpr float kmh = 1 / 3.6f;
constexpr const char* cheapest = "templates/trucks/00_mud_puppy.json";
constexpr const char* dearest = "templates/trucks/12_titan_crusher.json";

// Every body of `t`'s tree moving at `velocity` (m/s).
void launch(Transform& t, const vec3& velocity) {
    if (auto* rb = t.gameObject().getComponent<Rigidbody>()) rb->setVelocity(velocity);
    for (Transform* child : t.children()) launch(*child, velocity);
}

TEST(Feel, CheapAndDearTrucksSprintToFiftyInAPlausibleTime) {
    for (const char* truckPath : {cheapest, dearest}) {
        SCOPED_TRACE(truckPath);
        TruckTestScene world;
        MonsterTruckController& truck = world.spawn(truckPath);
        world.seconds(2);
        driverOf(truck).onGas(true);
        float to50 = -1;
        for (int i = 1; i <= 600 && to50 < 0; ++i) {
            world.step();
            if (truck.speed >= 50 * kmh) to50 = static_cast<float>(i) * Time::fixedDeltaTime;
        }
        std::printf("[ measure  ] %s: 0-50 km/h %.2f s\n", truckPath, to50);
        EXPECT_GT(to50, 1.5f);
        EXPECT_LT(to50, 8);
    }
}

// Full lock from a steady speed: at highway pace a monster truck still turns, it does not plough.
TEST(Feel, FullLockTurnsTheHeadingAtSpeed) {
    const struct {
        float speed;      // km/h
        float leastTurn;  // deg of heading in the first second
    } cases[] = {{60, 12}, {90, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " km/h");
        TruckTestScene world;
        MonsterTruckController& truck = world.spawn();
        world.seconds(2);
        launch(truck.transform(), truck.transform().forward() * (c.speed * kmh));
        driverOf(truck).onGas(true);
        world.step();
        const float heading = truck.transform().eulerAngles().y;
        const float speed = truck.speed / kmh;
        driverOf(truck).turnRight(true);
        world.seconds(1);
        const float turned = deltaAngle(heading, truck.transform().eulerAngles().y);
        std::printf("[ measure  ] full lock at %.0f km/h: %.1f deg of heading in the first second, up.y %.2f\n", speed,
                    turned, truck.transform().up().y);
        EXPECT_GT(turned, c.leastTurn);
    }
}

// Dropped 2 m onto its wheels, the body bounces on its springs and is still within a few seconds.
TEST(Feel, TheBodySettlesSoonAfterALanding) {
    TruckTestScene world;
    MonsterTruckController& truck = world.spawn("templates/trucks/base.json", vec3(0, 3, 0));
    float lowest = 1e9f, highest = -1e9f, settled = -1, t = 0, still = 0;
    bool landed = false;
    for (int i = 0; i < 500 && settled < 0; ++i) {
        world.step();
        const float y = truck.transform().position().y;
        const float vy = truck.chassis()->velocity().y;
        for (const HingeJointComponent* axle : truck.wheelJoints)
            landed = landed || axle->gameObject().getComponent<Wheel>()->grounded;
        if (!landed) continue;
        t += Time::fixedDeltaTime;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        still = std::abs(vy) < 0.05f ? still + Time::fixedDeltaTime : 0;
        if (still >= 0.5f) settled = t - still;
    }
    std::printf("[ measure  ] after a 2 m drop: settled in %.2f s, body travel %.2f m\n", settled, highest - lowest);
    EXPECT_GT(settled, 0) << "still bouncing after 10 s";
    EXPECT_LT(settled, 3);
}

// Every catalogue truck, at its own weight, stands still on its springs and climbs the ramp.
TEST(Feel, EveryTruckRestsStillAndClimbs) {
    std::vector<std::string> trucks;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(CRUSHFIELD_SOURCE_DIR) / "assets/templates/trucks"))
        if (entry.path().extension() == ".json" && entry.path().stem() != "base")
            trucks.push_back("templates/trucks/" + entry.path().filename().string());
    std::sort(trucks.begin(), trucks.end());
    ASSERT_EQ(trucks.size(), 13u);
    for (const std::string& path : trucks) {
        SCOPED_TRACE(path);
        TruckTestScene world;
        MonsterTruckController& truck = world.spawn(path.c_str(), vec3(0, 0.9f, 50));
        world.seconds(3);
        const vec3 rest = truck.transform().position();
        float fastest = 0;
        for (int i = 0; i < 50; ++i) {
            world.step();
            fastest = std::max({fastest, glm::length(truck.chassis()->velocity()), glm::length(truck.chassis()->angularVelocity())});
        }
        EXPECT_LT(glm::distance(rest, truck.transform().position()), 0.01f) << "creeps or jitters at rest";
        EXPECT_LT(fastest, 0.05f) << "jitters at rest";
        driverOf(truck).onGas(true);
        float highest = 0;
        for (int i = 0; i < 8 * 50; ++i) {
            world.step();
            highest = std::max(highest, truck.transform().position().y);
        }
        EXPECT_GT(highest, 6) << "did not climb the 20 degree ramp";
        EXPECT_GT(truck.transform().up().y, 0.8f);
    }
}

} // namespace
} // namespace cf::test
