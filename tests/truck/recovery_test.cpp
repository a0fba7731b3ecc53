// A truck that leaves the play area, falls through the floor or goes faster than any truck
// drives is put back where it last stood on its wheels, at rest, with a log line.
#include "TruckTestScene.h"

#include "support/RecordingRun.h"
#include "truck/TruckRecovery.h"

#include <gtest/gtest.h>

#include <functional>

namespace cf::test {
namespace {

TEST(TruckRecovery, ATruckOutOfTheWorldGoesBackToItsLastSafePose) {
    // Each fault breaks a different limit: 1000 m/s is 3600 km/h, z = 80 is past the area's edge
    // at 30, and y = -20 is 20.0 m under a floor at 0.
    const struct {
        const char* what;
        std::function<void(MonsterTruckController&)> fault;
        const char* logged;
    } cases[] = {
        {"thrown at 1000 m/s", [](MonsterTruckController& t) { t.chassis()->setVelocity(vec3(0, 0, 1000)); }, "went 3600 km/h"},
        {"past the wall", [](MonsterTruckController& t) { t.transform().setPosition(vec3(0, 1, 80)); }, "left the stadium"},
        {"under the floor", [](MonsterTruckController& t) { t.transform().setPosition(vec3(0, -20, 0)); }, "fell 20.0 m below the floor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each fault starts the recovery count at 0, so the final check for
        // exactly 1 holds in each round.
        TruckTestScene world;
        RecordingRun run(world.scene());
        run.area = PlayArea{vec2(-30, 30), vec2(-30, 30), 0};
        MonsterTruckController& truck = world.spawn();
        // The truck needs time to stand on its wheels before the fault, or there would be no safe
        // pose to go back to.
        world.seconds(1);
        const vec3 safe = truck.transform().position();
        // Drops what was logged while the scene was set up, so the text searched below comes from
        // the fault.
        Log::takeCaptured();
        c.fault(truck);
        world.step(2);
        EXPECT_LT(glm::distance(truck.transform().position(), safe), 1.0f);
        EXPECT_LT(glm::length(truck.chassis()->velocity()), 3.0f);
        const std::string log = Log::takeCaptured();
        EXPECT_NE(log.find("RECOVERED: Truck(Clone) " + std::string(c.logged)), std::string::npos) << log;
        world.seconds(2);
        EXPECT_EQ(truck.gameObject().getComponent<TruckRecovery>()->recoveries(), 1) << "back on its wheels, it stays";
    }
}

TEST(TruckRecovery, ATruckStartingOutsideTheRingMayDriveIn) {
    TruckTestScene world;
    RecordingRun run(world.scene());
    // The area's second range begins at z = 20 and the truck has to pass z = 25 under its own
    // power. A rule that fired merely for being outside would carry it back and raise the count
    // above 0.
    run.area = PlayArea{vec2(-30, 30), vec2(20, 200), 0};
    MonsterTruckController& truck = world.spawn();
    driverOf(truck).onGas(true);
    world.seconds(6);
    EXPECT_GT(truck.transform().position().z, 25);
    EXPECT_EQ(truck.gameObject().getComponent<TruckRecovery>()->recoveries(), 0);
}

} // namespace
} // namespace cf::test
