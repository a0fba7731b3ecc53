// The opponent in the real game: a catalogue truck at the stadium's opponent start that waits
// for "GO!", then races its own gates to the last one; in a derby it chases the player.
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "support/Drivers.h"
#include "support/GameHarness.h"
#include "ui/HighscoreTable.h"

#include "truck/AImodule.h"
#include "truck/MonsterTruckController.h"
#include "world/RaceTrackGenerator.h"
#include "world/StadiumGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cf {
namespace {

class OpponentRun : public ::testing::Test {
  protected:
    // `editorPreset` (0 to 3) lays the procedural stadium's track out from that preset instead of
    // the parameters the seed draws, as the editor may.
    void play(int mode, int stadium, int editorPreset = -1) {
        {
            PreferenceStore prefs(data.path() / "preferences.json");
            prefs.setInt(keys::firstEverLogin, 1);
            prefs.save();
        }
        game = std::make_unique<test::GameHarness>(data.path());
        selection().gameMode = mode;
        selection().selectedStadiumIndex = stadium;
        game->gameManager().flow.playScene(GameManager::gameplayScene);
        for (int frame = 0; frame < 600 && game->scene().buildIndex() != GameManager::gameplayScene;
             ++frame)
            game->step();
        ASSERT_EQ(game->scene().buildIndex(), GameManager::gameplayScene);
        if (editorPreset >= 0) {
            // The scene stands but has not started: the run has not set the stadium up yet.
            auto& generator =
                *game->object("STADIUMS/Stadium1")->getComponent<StadiumGenerator>();
            generator.randomizeParameters = false;
            generator.trackGen->trackPreset = editorPreset;
        }
        game->step();
    }
    RunController& run() const { return game->gameManager().run; }
    GameObject& opponent() const { return *run().aiTruck.get(); }
    AImodule& driver() const { return *opponent().getComponent<AImodule>(); }
    void seconds(float s) { game->step(static_cast<int>(s * 60)); }

    test::TempDir data;
    std::unique_ptr<test::GameHarness> game;
};

struct RaceCase {
    const char* name;
    int stadium;
    int preset; // the procedural track's preset; -1 on a fixed stadium
};

class OpponentRace : public OpponentRun, public ::testing::WithParamInterface<RaceCase> {};

// Alone on the field, the opponent waits at its start for "GO!", then drives its own gates to
// the last one within three times the track's best time, reset at most twice on the way.
TEST_P(OpponentRace, ReachesItsLastGateInTime) {
    const RaceCase c = GetParam();
    play(Race, c.stadium, c.preset);
    ASSERT_NE(run().aiTruck.get(), nullptr);
    StadiumGenerator& stadium = *run().stadium();
    if (c.preset >= 0) {
        EXPECT_EQ(stadium.trackGen->trackPreset, c.preset);
    } else {
        EXPECT_LT(glm::distance(opponent().transform().position(), stadium.opponentStartPosition),
                  1.5f);
    }
    EXPECT_EQ(opponent().getComponent<MonsterTruckController>()->checkPoints,
              stadium.trackGen->checkPointsOpponent);
    EXPECT_TRUE(driver().isAI());
    EXPECT_NE(&opponent(), game->gameManager().activeTruck.get());

    // It may settle onto the road, but it does not drive off.
    const auto ground = [this] {
        const vec3 p = opponent().transform().position();
        return vec2(p.x, p.z);
    };
    const vec2 start = ground();
    while (!run().started)
        game->step();
    EXPECT_LT(glm::distance(ground(), start), 1.0f) << "waits for \"GO!\"";
    EXPECT_TRUE(driver().active);
    const float limit = 3 * stadium.bestTime;
    float t = 0;
    for (; t < limit && !driver().finished; t += 1 / 60.0f)
        game->step();
    std::printf("[ measure  ] %s, %s: %.1f s (best time %.0f s), %d resets\n", c.name,
                opponent().name.c_str(), t, stadium.bestTime, driver().resets);
    EXPECT_TRUE(driver().finished) << "within three times the best time; reached "
                                   << driver().checkpointsReached << " of "
                                   << stadium.trackGen->checkPointsOpponent.size();
    EXPECT_LE(driver().resets, 2);
    EXPECT_FALSE(driver().active) << "stops driving at its last gate";
    EXPECT_FALSE(run().ended) << "only the player's last gate ends the race";
}

INSTANTIATE_TEST_SUITE_P(
    EveryTrack, OpponentRace,
    ::testing::Values(RaceCase{"DustBowl", 0, -1}, RaceCase{"RampPark", 2, -1},
                      RaceCase{"Junkyard", 3, -1}, RaceCase{"Preset0", 1, 0},
                      RaceCase{"Preset1", 1, 1}, RaceCase{"Preset2", 1, 2},
                      RaceCase{"Preset3", 1, 3}),
    [](const ::testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });

TEST_F(OpponentRun, InADerbyItChasesThePlayersTruck) {
    play(DemolitionDerby, 1);
    ASSERT_NE(run().aiTruck.get(), nullptr);
    EXPECT_TRUE(driver().demolitionMode);
    EXPECT_EQ(driver().targetDemolitionObject.get(), game->gameManager().activeTruck.get());
    GameObject& player = *game->gameManager().activeTruck.get();
    while (!run().started)
        game->step();
    float nearest = 1e9f;
    for (int frame = 0; frame < 15 * 60; ++frame) {
        game->step();
        nearest = std::min(nearest, glm::distance(opponent().transform().position(),
                                                  player.transform().position()));
    }
    EXPECT_LT(glm::distance(driver().targetPosition, player.transform().position()), 0.5f);
    // Two 5.2 m trucks meeting nose to nose stand 5.2 m apart, centre to centre.
    EXPECT_LT(nearest, 6.0f) << "never reached the player's truck";
}

// The player's thumbs on the gas and the arrows, steering at the shown gate, against the
// opponent on preset 1's U-turn: the player's last gate ends the race, and the results rank
// both trucks.
TEST_F(OpponentRun, APlayersRaceOnTheUTurnEndsWithBothTrucksRanked) {
    play(Race, 1, 1);
    GameObject& player = *game->gameManager().activeTruck.get();
    auto& controller = *player.getComponent<MonsterTruckController>();
    PlayerDriver& thumbs = driverOf(controller);
    while (!run().started)
        game->step();
    const float limit = 3 * run().stadium()->bestTime;
    float t = 0;
    for (; t < limit && !run().ended; t += 1 / 60.0f) {
        const auto shown = std::find_if(controller.checkPoints.begin(), controller.checkPoints.end(),
                                        [](const Transform* c) { return c->gameObject().activeSelf(); });
        ASSERT_NE(shown, controller.checkPoints.end());
        const Steering s =
            steerTowards(player.transform().position(), player.transform().forward(), (*shown)->position());
        thumbs.onGas(s.throttle > 0.4f);
        thumbs.turnRight(s.steer > 0.1f);
        thumbs.turnLeft(s.steer < -0.1f);
        game->step();
    }
    std::printf("[ measure  ] the player's race on preset 1: %.1f s\n", t);
    ASSERT_TRUE(run().ended) << "the player's last gate ends the race";
    game->step(60);
    const std::vector<HighscoreEntry>& rows = game->gameManager().refs.tableScript->results.highscoreEntryList;
    const auto ranked = [&](const std::string& truck) {
        return std::count_if(rows.begin(), rows.end(), [&](const HighscoreEntry& e) { return e.name == truck; });
    };
    const std::string mine = game->gameManager().catalogue.nameOf(selection().selectedTruckIndex);
    const std::string theirs = opponent().name.substr(0, opponent().name.find("(Clone)"));
    ASSERT_NE(mine, theirs) << "the opponent drives another model here";
    EXPECT_EQ(ranked(mine), 1);
    EXPECT_EQ(ranked(theirs), 1);
    EXPECT_GT(game->gameManager().refs.tableScript->results.playerPosition, 0);
}

} // namespace
} // namespace cf
