// Trick scoring from the wheels' ground flags, on a truck floating with no gravity so that
// no contact overwrites the flags the test sets.
#include "TruckTestScene.h"

#include "engine/ui/Widgets.h"
#include "truck/TrickDetector.h"
#include "truck/Wheel.h"

#include <gtest/gtest.h>

#include <string>

namespace cf::test {
namespace {

class TrickTest : public ::testing::Test {
protected:
    TruckTestScene world{0};
    MonsterTruckController& truck = world.spawn("templates/trucks/base.json", vec3(0, 30, 0));
    TrickDetector& tricks = *truck.gameObject().getComponent<TrickDetector>();
    Text& label = world.scene().createObject("TrickLabel").addComponent<Text>();

    void SetUp() override {
        tricks.trickText = &label;
        tricks.shouldDetect = true;
        label.setText("unchanged");
    }
    // Flags as "0123" strings of 1 (down) and 0 (up), held for `steps` physics steps.
    void hold(const char* down, int steps) {
        for (int i = 0; i < steps; ++i) {
            for (int w = 0; w < 4; ++w) tricks.wheels[static_cast<size_t>(w)]->grounded = down[w] == '1';
            world.step();
        }
    }
};

TEST_F(TrickTest, AShortJumpScoresNothingAndLandingRefillsTheWait) {
    hold("1111", 1);
    label.setText("unchanged");
    hold("0000", 20);
    EXPECT_EQ(tricks.trickPoints, 0);
    EXPECT_EQ(label.text, "unchanged");
    EXPECT_EQ(tricks.wheelieCountdown(), 10);
    hold("1111", 1);
    EXPECT_EQ(tricks.wheelieCountdown(), 30);
}

TEST_F(TrickTest, ALongJumpScoresAirTimeWithTheHeight) {
    hold("1111", 1);
    hold("0000", 40);
    EXPECT_EQ(tricks.trickPoints, 10);
    const int height = static_cast<int>(std::lround(truck.transform().localPosition().y));
    EXPECT_EQ(label.text, "AIR TIME: " + std::to_string(height) + " m");
}

TEST_F(TrickTest, TricksScoreByTheTable) {
    struct Case {
        const char* down;
        int steps, points;
        const char* label;
    };
    for (const Case c : {Case{"1100", 100, 210, "REAR WHEELIE"}, Case{"0011", 100, 140, "FRONT WHEELIE"},
                         Case{"1010", 15, 0, ""}, Case{"1010", 16, 2, "2 WHEELS!"}, Case{"0101", 20, 10, "2 WHEELS!"},
                         Case{"1001", 50, 0, ""}}) {
        SCOPED_TRACE(c.down + std::string(" for ") + std::to_string(c.steps));
        tricks.trickPoints = 0;
        hold("1111", 1);
        hold(c.down, c.steps);
        EXPECT_EQ(tricks.trickPoints, c.points);
        if (c.points > 0) {
            EXPECT_EQ(label.text, c.label);
        }
    }
}

// A scraping chassis, or a replay showing a stunt again, scores nothing while it lasts.
TEST_F(TrickTest, ScoringIsSuspendedWhileTheChassisScrapesOrAReplayPlays) {
    for (bool MonsterTruckController::*suspends : {&MonsterTruckController::collides, &MonsterTruckController::replaying}) {
        hold("1111", 1);
        hold("1010", 20);
        const int before = tricks.trickPoints;
        truck.*suspends = true;
        hold("1010", 10);
        EXPECT_EQ(tricks.trickPoints, before);
        EXPECT_EQ(label.text, "");
        truck.*suspends = false;
    }
}

TEST_F(TrickTest, AResetDrainsThePointsThenDetectionResumes) {
    tricks.trickPoints = 110;
    truck.reset();
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        hold("1111", 1);
        seen.push_back(tricks.trickPoints);
    }
    EXPECT_EQ(seen, (std::vector<int>{85, 60, 35, 10, 0}));
    EXPECT_TRUE(tricks.shouldDetect);
}

// A truck high-centred on a wreck, its wheels hanging: it is standing, not in the air, and
// whichever wheels touch something too, a truck held up by its chassis performs no stunt.
TEST(TrickOnAWreck, AChassisRestingOnSomethingScoresNoTrick) {
    TruckTestScene world;
    MonsterTruckController& truck = world.spawn("templates/trucks/base.json", vec3(100, 3.7f, 40));
    auto& tricks = *truck.gameObject().getComponent<TrickDetector>();
    tricks.shouldDetect = true;
    world.seconds(6);
    for (const Wheel* w : tricks.wheels) ASSERT_FALSE(w->grounded) << "the tyres must hang free";
    ASSERT_TRUE(truck.chassisTouching());
    EXPECT_EQ(tricks.trickPoints, 0);
    for (const char* down : {"1010", "1100", "0011"}) {
        SCOPED_TRACE(down);
        for (int step = 0; step < 40; ++step) {
            for (int w = 0; w < 4; ++w) tricks.wheels[static_cast<size_t>(w)]->grounded = down[w] == '1';
            world.step();
        }
        ASSERT_TRUE(truck.chassisTouching());
        EXPECT_EQ(tricks.trickPoints, 0);
    }
}

} // namespace
} // namespace cf::test
