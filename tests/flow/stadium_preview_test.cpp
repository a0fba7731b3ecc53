// The Wild Card Ring's picture in the garage and the loading screen: the stadium the chosen
// seed lays out for the chosen mode, drawn without taking a draw from the run's generator.
#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/core/Operations.h"
#include "engine/ui/PlanMap.h"
#include "engine/ui/Widgets.h"
#include "flow/SeedHash.h"
#include "support/GameHarness.h"
#include "world/StadiumGenerator.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

// Fixture for a player who is past the first launch and stands in the garage. SetUp starts the
// game on a prepared data directory; the tests then pick stadium, seed and mode through the garage
// and read the picture the scene holds.
class StadiumPreview : public ::testing::Test {
protected:
    // The flag must be on disk before the harness is built, because the game reads its preferences
    // when it starts. Without it the garage would send the new player straight into the first run.
    void SetUp() override {
        PreferenceStore prefs(data.path() / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        prefs.save();
        game = std::make_unique<test::GameHarness>(data.path());
        game->step(2);
    }
    GameManager& gm() const { return game->gameManager(); }
    const Image& picture() const { return *gm().refs.stadiumImage.get(); }
    // stadiumSelector takes a step, not an index, so the helper passes the difference: from
    // stadium 3 to stadium 0 it passes -3. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void choose(int stadium) {
        gm().garage.stadiumSelector(stadium - selection().selectedStadiumIndex);
        ASSERT_EQ(selection().selectedStadiumIndex, stadium);
    }

    // Declared before the game so that it is destroyed after it; the game's files live in this
    // directory.
    test::TempDir data;
    std::unique_ptr<test::GameHarness> game;
};

TEST_F(StadiumPreview, TheSeedsStadiumIsDrawnAndTheRunStillBuildsIt) {
    choose(0);
    EXPECT_EQ(picture().plan, nullptr) << "a fixed stadium shows its own plan";
    choose(1);
    gm().garage.setSeed("abc");
    ASSERT_NE(picture().plan, nullptr);
    EXPECT_EQ(game->engine->random().state(), Random(seedHash("abc")).state()) << "no draw taken";
    // Copied by value, since the next setSeed puts another plan in the picture and this one is
    // compared until the end of the test.
    const PlanMap abc = *picture().plan;
    EXPECT_GT(abc.shapes.size(), 50u) << "stands, gate and elements";

    gm().garage.setSeed("Überfahrt ñandú");
    const PlanMap other = *picture().plan;
    // Two seeds may agree in extent or in shape count by chance, so a difference in either one is
    // enough.
    EXPECT_TRUE(other.max != abc.max || other.shapes.size() != abc.shapes.size()) << "another seed, another stadium";

    // The run lays out the stadium the picture showed: the picture spans its ring.
    gm().garage.setSeed("abc");
    gm().flow.playScene(GameManager::gameplayScene);
    ASSERT_TRUE(game->runUntilScene(GameManager::loadingScene));
    ASSERT_NE(picture().plan, nullptr) << "the loading screen shows it too";
    EXPECT_EQ(picture().plan->shapes.size(), abc.shapes.size());
    ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
    const StadiumGenerator& built = *gm().run.stadium();
    // The bounds hold the low edge in x and the high edge in y. The map is flat, so its y axis is
    // compared with the world's z.
    EXPECT_LT(abc.min.x, built.stadiumXBounds.x);
    EXPECT_GT(abc.max.x, built.stadiumXBounds.y);
    EXPECT_LT(abc.min.y, built.stadiumZBounds.x);
    EXPECT_GT(abc.max.y, built.stadiumZBounds.y);
}

TEST_F(StadiumPreview, TheMapShowsWhatTheChosenModePlacesInTheRing) {
    choose(0);
    gm().garage.setSeed("abc");
    // Taken after seeding and compared after all four maps are drawn, so a draw by any one of them
    // would show.
    const Random::State seeded = game->engine->random().state();
    auto mapFor = [&](int mode) {
        invoke(*game->engine->activeScene(), "GAME_MANAGER/GameManager.setGameMode", Args({std::to_string(mode)}));
        return picture().plan;
    };
    EXPECT_EQ(mapFor(0), nullptr) << "freestyle runs in the chosen fixed stadium";
    const auto smash = mapFor(3);
    const auto derby = mapFor(4);
    ASSERT_NE(smash, nullptr) << "smash attack always runs in the ring";
    ASSERT_NE(derby, nullptr) << "so does the derby";
    // Freestyle follows the chosen stadium, so the ring has to be selected before that mode has a
    // map to compare.
    choose(1);
    const auto freestyle = mapFor(0);
    const auto race = mapFor(2);
    ASSERT_NE(freestyle, nullptr);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(game->engine->random().state(), seeded) << "no draw taken";

    EXPECT_EQ(smash->min, freestyle->min) << "one seed, one ring";
    EXPECT_EQ(smash->max, freestyle->max);
    EXPECT_LT(derby->shapes.size(), smash->shapes.size()) << "the derby's ring stays empty";
    EXPECT_LT(derby->shapes.size(), freestyle->shapes.size());
    EXPECT_NE(smash->shapes.size(), freestyle->shapes.size()) << "blocks, not the freestyle elements";
    EXPECT_GT(race->shapes.size(), derby->shapes.size()) << "the race's track";
    EXPECT_NE(race->shapes.size(), freestyle->shapes.size()) << "the track, not the freestyle elements";
    // Takes the first shape in the plan to be the floor, so the test depends on the floor being
    // drawn before everything else.
    const auto floorColour = [](const PlanMap& m) { return m.shapes.front().colour; };
    EXPECT_NE(floorColour(*smash), floorColour(*freestyle)) << "tarmac, not dirt";
}

// The hill road and the city are no stadium: the loading screen names the mode and shows no map.
TEST_F(StadiumPreview, ARunOutsideAStadiumLoadsUnderItsModesName) {
    for (const auto& [mode, name] : {std::pair{1, "Hill Climb"}, {5, "City"}, {0, "Junkyard Coliseum"}}) {
        SCOPED_TRACE(name);
        choose(3);
        // Set anew in each round, because returning to the garage resets the mode.
        selection().gameMode = mode;
        gm().flow.playScene(GameManager::gameplayScene);
        ASSERT_TRUE(game->runUntilScene(GameManager::loadingScene));
        EXPECT_EQ(gm().refs.stadiumName->text, name);
        EXPECT_EQ(game->object("LoadingCanvas/StadiumImage")->getComponent<WidgetFade>()->alpha, mode == 0 ? 1 : 0);
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
        gm().flow.quitBtn();
        ASSERT_TRUE(game->runUntilScene(GameManager::garageScene));
    }
}

} // namespace
} // namespace cf
