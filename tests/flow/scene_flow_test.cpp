#include "common/Keys.h"
#include "common/GameMode.h"
#include "common/Selection.h"
#include "engine/ui/Widgets.h"
#include "support/GameHarness.h"

#include <fstream>
#include <gtest/gtest.h>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

TEST(SceneFlow, FreshInstallRunsTheFirstLaunchRunThroughTheLoadingScene) {
    TempDir dir;
    GameHarness game(dir.path());
    // The garage sends a new player straight into a run, through the loading scene.
    ASSERT_TRUE(game.runUntilScene(GameManager::loadingScene, 10));
    ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    EXPECT_EQ(selection().gameMode, Freestyle);
    EXPECT_EQ(selection().selectedStadiumIndex, 3);
    EXPECT_EQ(selection().selectedTruckIndex, 12);
    EXPECT_EQ(selection().selectedDayTime, 1);
    EXPECT_EQ(game.engine->prefs().getFloat(keys::displayMoney), 150000.0f);
    EXPECT_EQ(game.engine->saves().load(keys::money), 150000.0f);
    EXPECT_FALSE(game.engine->prefs().hasKey(keys::firstEverLogin));
    ASSERT_NE(game.scene().find("Titan Crusher(Clone)"), nullptr);
}

TEST(SceneFlow, LoadingBarFillsOverSeveralFrames) {
    TempDir dir;
    GameHarness game(dir.path());
    ASSERT_TRUE(game.runUntilScene(GameManager::loadingScene, 10));
    std::vector<float> fills;
    while (game.scene().buildIndex() == GameManager::loadingScene) {
        fills.push_back(game.object("LoadingCanvas/Bar/Fill")->getComponent<Image>()->fillAmount);
        game.step();
    }
    ASSERT_GE(fills.size(), 3u);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_GT(fills[fills.size() - 1], 0.0f);
    EXPECT_LT(fills[fills.size() - 1], 1.0f);
}

TEST(SceneFlow, RestartKeepsTheFirstLaunchAndQuitEndsIt) {
    TempDir dir;
    GameHarness game(dir.path());
    ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    game.gameManager().flow.restartBtn();
    ASSERT_TRUE(game.runUntilScene(GameManager::loadingScene, 5));
    ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    EXPECT_EQ(game.engine->prefs().getInt(keys::firstEverLogin), 0);

    game.gameManager().flow.quitBtn();
    ASSERT_TRUE(game.runUntilScene(GameManager::loadingScene, 5));
    ASSERT_TRUE(game.runUntilScene(GameManager::garageScene));
    EXPECT_EQ(game.engine->prefs().getInt(keys::firstEverLogin), 1);
    // No truck bought yet: truck 0, and the selector without its way back.
    EXPECT_EQ(selection().selectedTruckIndex, 0);
    EXPECT_TRUE(game.object("TruckSelectionCanvas")->activeSelf());
    EXPECT_FALSE(game.object("TruckSelectionCanvas/BackBtn")->activeSelf());
    EXPECT_FALSE(game.object("MainCanvas")->activeSelf());
    // Back in the garage: mode, weather and event are reset, the stadium is kept.
    EXPECT_EQ(selection().selectedDayTime, 0);
    EXPECT_EQ(selection().selectedStadiumIndex, 3);
}

TEST(SceneFlow, ContinueFromTheFirstRunAlsoEndsTheFirstLaunch) {
    TempDir dir;
    GameHarness game(dir.path());
    ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    game.gameManager().flow.continueBtn();
    ASSERT_TRUE(game.runUntilScene(GameManager::garageScene));
    EXPECT_EQ(game.engine->prefs().getInt(keys::firstEverLogin), 1);
}

// Cleared preferences are no fresh install either: the saved money is the player's.
TEST(SceneFlow, ClearedPreferencesKeepTheSavedMoneyAndOwnership) {
    TempDir dir;
    {
        GameHarness game(dir.path());
        game.engine->saves().save(keys::truckOwned(4), 1);
        game.engine->saves().save(keys::money, 777);
    }
    std::filesystem::remove(dir.path() / "preferences.json");
    GameHarness game(dir.path());
    EXPECT_EQ(game.engine->prefs().getFloat(keys::displayMoney), 777.0f);
    EXPECT_EQ(game.engine->saves().load(keys::money), 777.0f);
    EXPECT_EQ(game.engine->saves().load(keys::truckOwned(4)), 1.0f);
    // And the first-launch run comes again.
    EXPECT_TRUE(game.runUntilScene(GameManager::gameplayScene));
}

// A preference file found corrupt is moved aside; that is no fresh install, so the saved
// money must survive it.
TEST(SceneFlow, CorruptPreferencesKeepTheSavedMoney) {
    TempDir dir;
    {
        GameHarness game(dir.path());
        game.engine->saves().save(keys::money, 777);
    }
    std::ofstream(dir.path() / "preferences.json") << "{ not json";
    GameHarness game(dir.path());
    EXPECT_EQ(game.engine->saves().load(keys::money), 777.0f);
    EXPECT_EQ(game.engine->prefs().getFloat(keys::displayMoney), 777.0f);
}

TEST(SceneFlow, EventWeatherDrawsFromTheGlobalGenerator) {
    TempDir dir;
    GameHarness game(dir.path());
    ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    selection().isInEvent = true;
    selection().foggy = true; // once on, fog stays on in an event
    game.engine->random().seed(42);
    game.gameManager().flow.restartBtn();
    ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    EXPECT_TRUE(selection().foggy);
    EXPECT_GE(selection().selectedDayTime, 0);
    EXPECT_LT(selection().selectedDayTime, 4);
    selection().isInEvent = false;
}

} // namespace
} // namespace cf
