// The opponent in the real game: a catalogue truck at the stadium's opponent start that waits
// for "GO!", then races its own gates to the last one; in a derby it chases the player.
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "support/GameHarness.h"

#include "truck/AImodule.h"
#include "truck/MonsterTruckController.h"
#include "world/RaceTrackGenerator.h"
#include "world/StadiumGenerator.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

class OpponentRun : public ::testing::Test {
  protected:
    void play(int mode, int stadium) {
        {
            PreferenceStore prefs(data.path() / "preferences.json");
            prefs.setInt(keys::firstEverLogin, 1);
            prefs.save();
        }
        game = std::make_unique<test::GameHarness>(data.path());
        selection().gameMode = mode;
        selection().selectedStadiumIndex = stadium;
        game->gameManager().flow.playScene(GameManager::gameplayScene);
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
    }
    RunController& run() const { return game->gameManager().run; }
    GameObject& opponent() const { return *run().aiTruck.get(); }
    AImodule& driver() const { return *opponent().getComponent<AImodule>(); }
    void seconds(float s) { game->step(static_cast<int>(s * 60)); }

    test::TempDir data;
    std::unique_ptr<test::GameHarness> game;
};

TEST_F(OpponentRun, RacesTheJunkyardToItsLastGateAfterGo) {
    play(Race, 3);
    ASSERT_NE(run().aiTruck.get(), nullptr);
    StadiumGenerator& stadium = *run().stadium();
    EXPECT_LT(glm::distance(opponent().transform().position(), stadium.opponentStartPosition),
              1.5f);
    EXPECT_EQ(opponent().getComponent<MonsterTruckController>()->checkPoints,
              stadium.trackGen->checkPointsOpponent);
    EXPECT_TRUE(driver().isAI());
    EXPECT_NE(&opponent(), game->gameManager().activeTruck.get());

    const vec3 start = opponent().transform().position();
    while (!run().started)
        game->step();
    EXPECT_LT(glm::distance(opponent().transform().position(), start), 1.0f) << "waits for \"GO!\"";
    EXPECT_TRUE(driver().active);
    const float limit = 3 * stadium.bestTime;
    float t = 0;
    for (; t < limit && !driver().finished; t += 1 / 60.0f)
        game->step();
    std::printf("[ measure  ] opponent in the Junkyard: %.1f s (best time %.0f s), %d resets\n", t,
                stadium.bestTime, driver().resets);
    EXPECT_TRUE(driver().finished) << "within three times the best time";
    EXPECT_LE(driver().resets, 2);
    EXPECT_FALSE(driver().active) << "stops driving at its last gate";
    EXPECT_FALSE(run().ended) << "only the player's last gate ends the race";
}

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
    EXPECT_LT(nearest, 5.0f) << "never reached the player's truck";
}

} // namespace
} // namespace cf
