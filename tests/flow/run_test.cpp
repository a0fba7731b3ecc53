// A whole freestyle run, headless: intro, countdown, clock, end and reward.
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "support/Drivers.h"
#include "support/GameHarness.h"

#include "engine/components/AudioReverbZone.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/Rigidbody.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/Widgets.h"
#include "truck/MonsterTruckController.h"
#include "truck/TrickDetector.h"
#include "ui/ActionReplay.h"
#include "ui/CameraManager.h"
#include "ui/HighscoreTable.h"
#include "ui/InputManager.h"

#include <gtest/gtest.h>

#include <map>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

TEST(TimeFormats, ClockAndTableForms) {
    struct Case {
        float t;
        const char* seconds;
        const char* milli;
    };
    for (const Case c : {Case{60, "01:00", "01:00:00"}, Case{59.5f, "00:59", "00:59:50"}, Case{125.25f, "02:05", "02:05:25"},
                         Case{65.25f, "01:05", "01:05:25"}, Case{0, "00:00", "00:00:00"}}) {
        EXPECT_EQ(RunController::returnTimeSecFormat(c.t), c.seconds) << c.t;
        EXPECT_EQ(RunController::returnTimeMilliFormat(c.t), c.milli) << c.t;
    }
}

// From the first launch's run into a new run of `mode`.
bool startRun(GameHarness& game, GameMode mode) {
    if (!game.runUntilScene(GameManager::gameplayScene)) return false;
    selection().gameMode = mode;
    game.gameManager().flow.playScene(GameManager::gameplayScene);
    game.step(2);
    return game.runUntilScene(GameManager::gameplayScene);
}

// The first launch drives straight into a freestyle run.
class FreestyleRun : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(dir.path());
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
    }
    GameManager& gm() { return game->gameManager(); }
    float gameTime() { return game->engine->time().time; }
    MonsterTruckController& truck() { return *gm().activeTruck->getComponent<MonsterTruckController>(); }
    std::string countdown() { return gm().refs.countdownText->text; }
    float display() { return game->engine->prefs().getFloat(keys::displayMoney); }
    float authoritative() { return game->engine->saves().load(keys::money); }
    // Steps until the run has ended or `seconds` of game time have passed.
    void runToEnd(float seconds) {
        const float until = gameTime() + seconds;
        while (!gm().run.ended && gameTime() < until) game->step();
    }

    TempDir dir;
    std::unique_ptr<GameHarness> game;
};

TEST_F(FreestyleRun, CountdownThenTheClockEndsTheRunAtSixtySeconds) {
    EXPECT_TRUE(gm().run.stadiumIntro);
    EXPECT_FALSE(gm().refs.gameplayCanvas->activeSelf());
    // The countdown starts when the 3 s intro ends; note when each label first shows.
    std::map<std::string, float> shown;
    float countdownStart = -1;
    const vec3 parked = gm().activeTruck->transform().position();
    driverOf(truck()).onGas(true);
    while (!gm().run.started && gameTime() < 10) {
        game->step();
        if (countdownStart < 0 && !gm().run.stadiumIntro) countdownStart = gameTime();
        if (!countdown().empty() && !shown.count(countdown())) shown[countdown()] = gameTime();
        if (countdown() != "GO!") {
            EXPECT_FALSE(driverOf(truck()).controllable);
        }
    }
    ASSERT_TRUE(gm().run.started);
    EXPECT_TRUE(driverOf(truck()).controllable);
    EXPECT_LT(glm::distance(vec2(parked.x, parked.z), vec2(gm().activeTruck->transform().position().x,
                                                             gm().activeTruck->transform().position().z)), 0.3f)
        << "the truck must not drive before GO!";
    const float frame = 1.0f / 60;
    EXPECT_NEAR(shown["3"] - countdownStart, 0, 2 * frame);
    EXPECT_NEAR(shown["2"] - countdownStart, 1, 2 * frame);
    EXPECT_NEAR(shown["1"] - countdownStart, 2, 2 * frame);
    EXPECT_NEAR(shown["GO!"] - countdownStart, 3, 2 * frame);

    const float go = gameTime();
    driverOf(truck()).onGas(false);
    runToEnd(70);
    ASSERT_TRUE(gm().run.ended);
    EXPECT_NEAR(gameTime() - go, 60, 0.1f);
    EXPECT_EQ(game->engine->time().timeScale, 0.3f);
    EXPECT_TRUE(gm().refs.postGameplayCanvas->activeSelf());
}

// A heavy scene draws slowly and game time then runs behind the wall clock; "GO!" still fades
// out within a second of the player's own time.
TEST_F(FreestyleRun, GoFadesWithinASecondEvenWhenFramesAreSlow) {
    while (countdown() != "GO!" && gameTime() < 10) game->step();
    ASSERT_EQ(countdown(), "GO!");
    const GameObject& label = gm().refs.countdownText->gameObject();
    const float opaque = gm().refs.countdownText->color.a;
    // Frames of half a second: longer than the engine lets one frame of game time last.
    game->engine->frame(0.5f);
    EXPECT_TRUE(label.activeSelf());
    EXPECT_LT(gm().refs.countdownText->color.a, opaque) << "fading";
    game->engine->frame(0.5f);
    EXPECT_FALSE(label.activeSelf()) << "a second has passed";
    EXPECT_EQ(gm().refs.countdownText->color.a, opaque) << "ready for the next run";
}

TEST_F(FreestyleRun, TheSpeedometerReadsTheTrucksSpeed) {
    while (!gm().run.started && gameTime() < 10) game->step();
    driverOf(truck()).onGas(true);
    runToEnd(4);
    const int shown = std::stoi(gm().refs.speedometerText->text);
    EXPECT_NEAR(shown, std::abs(truck().speed) * 3.6f, 1.0f);
    EXPECT_GT(shown, 20);
    EXPECT_NE(gm().refs.speedometerText->text.find(" km/h"), std::string::npos);
}

TEST_F(FreestyleRun, TheEndPaysTheRankOnceIntoBothWallets) {
    const float before = display(), beforeSaved = authoritative();
    gm().run.startEndRoutine();
    HighscoreTable& table = *gm().refs.tableScript.get();
    ASSERT_EQ(table.results.highscoreEntryList.size(), gm().catalogue.trucks.size());
    for (size_t i = 1; i < table.results.highscoreEntryList.size(); ++i)
        EXPECT_GE(table.results.highscoreEntryList[i - 1].score, table.results.highscoreEntryList[i].score);
    EXPECT_GT(table.results.playerPosition, 0);
    EXPECT_GT(table.cashReward, 0);
    EXPECT_EQ(display(), before + table.cashReward);
    EXPECT_EQ(authoritative(), beforeSaved + table.cashReward);

    gm().run.startEndRoutine();
    EXPECT_EQ(display(), before + table.cashReward);
    EXPECT_EQ(authoritative(), beforeSaved + table.cashReward);
}

TEST_F(FreestyleRun, TheTrickBonusAddsThirtySecondsOnce) {
    while (!gm().run.started) game->step();
    const float go = gameTime();
    auto* tricks = gm().activeTruck->getComponent<TrickDetector>();
    tricks->trickPoints = 1000;
    game->step(2);
    EXPECT_EQ(gm().refs.trickPointsText->text, "BONUS TIME!!!");
    EXPECT_EQ(gm().refs.timerTxt->color, vec4(0, 1, 0, 1));
    tricks->trickPoints = 2000; // a second crossing of the target gives nothing more
    runToEnd(100);
    ASSERT_TRUE(gm().run.ended);
    EXPECT_NEAR(gameTime() - go, 90, 0.1f);
}

// The replay entered by script during the run: the clock holds while it plays (also paused or
// slowed), and counts on from there at the run's own pace once it is left.
TEST_F(FreestyleRun, TheClockHoldsWhileAReplayPlaysDuringTheRun) {
    const struct {
        const char* what;
        float speed; // the replay's play speed; 1 is normal
    } cases[] = {{"normal speed", 1}, {"paused", 0}, {"half speed", 0.5f}};
    while (!gm().run.started) game->step();
    auto* replay = gm().activeTruck->getComponent<ActionReplay>();
    driverOf(truck()).onGas(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runToEnd(3);
        const float clock = gm().run.timerTime;
        const std::string shown = gm().refs.timerTxt->text;
        gm().run.enterExitReplay(true);
        if (c.speed != 1) replay->playAtSpeed(c.speed);
        game->step(3 * 60);
        EXPECT_EQ(gm().run.timerTime, clock);
        EXPECT_EQ(gm().refs.timerTxt->text, shown);
        gm().run.enterExitReplay(false);
        EXPECT_EQ(game->engine->time().timeScale, 1);
        game->step(2 * 60);
        EXPECT_NEAR(clock - gm().run.timerTime, 2, 0.05f) << "the clock counts down again, from where it stood";
    }
    EXPECT_FALSE(gm().run.ended);
}

TEST_F(FreestyleRun, AnEndDuringTheIntroKeepsTheTruckParked) {
    ASSERT_TRUE(gm().run.stadiumIntro);
    gm().run.startEndRoutine();
    game->step(10 * 60);
    EXPECT_FALSE(driverOf(truck()).controllable);
    EXPECT_FALSE(gm().run.started) << "the clock never starts";
    EXPECT_NE(countdown(), "GO!");
    EXPECT_FALSE(gm().refs.gameplayCanvas->activeSelf()) << "the driving controls stay hidden";
}

TEST_F(FreestyleRun, AResetDrainThatOutlastsTheRunLeavesScoringOff) {
    runToEnd(8);
    auto* tricks = gm().activeTruck->getComponent<TrickDetector>();
    tricks->trickPoints = 500;
    tricks->reset();
    gm().run.startEndRoutine();
    game->step(180); // in the end's slow motion
    EXPECT_EQ(tricks->trickPoints, 0);
    EXPECT_FALSE(tricks->shouldDetect);
}

// Smash attack runs in the generated arena, whose corners carry the stands' cameras: a stored
// border view is kept.
TEST(SmashAttackRun, TheGeneratedArenasBorderCamerasServeAStoredView) {
    TempDir dir;
    GameHarness game(dir.path());
    game.engine->prefs().setInt(keys::cameraIndex, 5);
    ASSERT_TRUE(startRun(game, SmashAttack));
    game.step(8 * 60);
    const auto& cameras = *game.gameManager().activeTruck->find("CAMERAS")->getComponent<CameraManager>();
    EXPECT_TRUE(cameras.hasBorderStop());
    EXPECT_EQ(cameras.currentCamIndex, 5);
}

TEST(HillClimbRun, TheTruckIsHeldToItsPlaneAndCountsDownAtOnce) {
    TempDir dir;
    GameHarness game(dir.path());
    ASSERT_TRUE(startRun(game, HillClimb));
    GameManager& gm = game.gameManager();
    GameObject& truck = *gm.activeTruck.get();
    EXPECT_FALSE(gm.run.stadiumIntro);
    EXPECT_EQ(gm.refs.countdownText->text, "3");
    EXPECT_EQ(truck.getComponent<Rigidbody>()->body().freeze(), 98u);
    EXPECT_TRUE(truck.getComponent<MonsterTruckController>()->considerFuel);
    EXPECT_FALSE(truck.find("SOUND")->getComponent<AudioReverbZone>()->enabled());
    EXPECT_EQ(game.scene().extension<PhysicsScene>().world().gravity(), vec3(0, -9, 0));
    EXPECT_EQ(gm.refs.trickPointsText->text, "100%");
    EXPECT_FALSE(gm.refs.inputManager->turnLeftBTN->activeSelf());
}

// Hill climb and the city stand on the worlds they build; the city keeps the truck's cameras,
// the hill road brings its own side view.
TEST(RunInItsWorld, HillClimbAndCityStandOnTheirWorlds) {
    for (const GameMode mode : {HillClimb, City}) {
        TempDir dir;
        GameHarness game(dir.path());
        ASSERT_TRUE(startRun(game, mode));
        game.step(5 * 60);
        const GameObject& truck = *game.gameManager().activeTruck.get();
        EXPECT_GT(truck.transform().position().y, 0) << mode;
        EXPECT_EQ(truck.find("CAMERAS/Chase")->activeSelf(), mode == City) << mode;
    }
}

} // namespace
} // namespace cf
