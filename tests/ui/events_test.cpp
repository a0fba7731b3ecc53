// Career events: the draw of an event's runs, the catalogue file, and the event kept in the
// preference store across the garage and the runs.
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/core/Fields.h"
#include "engine/random/Random.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "support/GameHarness.h"
#include "ui/EventManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

// Sets only the four fields the tests vary; the fields left unnamed, such as the price and the
// name, keep their default values. The list is taken by value and moved on, so a braced list can
// be passed.
EventPreset preset(int length, bool freestyle, bool race, std::vector<int> stadiums) {
    return {.length = length, .freestyle = freestyle, .race = race, .stadiums = std::move(stadiums)};
}

// Over many seeds: the draw's runs in order, a smash run at most once and only after a draw,
// stadiums used up unless procedural.
TEST(EventDraw, RunsFollowTheDrawsModesAndPool) {
    // `poolUsedUp` must hold in every single draw, while `smashPossible` is judged over all seeds
    // of a case together, since one seed alone may well give no smash run.
    struct Case {
        EventPreset preset;
        bool smashPossible, poolUsedUp;
    };
    const Case cases[] = {
        {preset(3, true, true, {4, 5, 6}), true, true},
        {preset(3, true, false, {1}), true, false},    // the procedural stadium stays in the pool
        {preset(4, false, true, {1, 2}), true, false},
        {preset(2, true, true, {4, 5}), false, true},  // too short for a smash run
        {preset(3, false, false, {4, 5, 6}), true, true},
    };
    for (const Case& c : cases) {
        // Runs that one drawn stadium adds: 2 with both modes, 1 with one mode, 0 with neither.
        const int perDraw = int{c.preset.freestyle} + int{c.preset.race};
        bool sawSmash = false;
        for (int seed = 0; seed < 300; ++seed) {
            SCOPED_TRACE(testing::Message() << "length " << c.preset.length << ", seed " << seed);
            Random random(seed);
            EventRuns runs = drawEventRuns(c.preset, random);
            // Fatal, because a position found in one list is used as an index into the other
            // below.
            ASSERT_EQ(runs.stadiums.size(), runs.gameModes.size());
            const auto smash = std::find(runs.gameModes.begin(), runs.gameModes.end(), SmashAttack);
            if (smash != runs.gameModes.end()) {
                sawSmash = true;
                // The position is taken while the iterator still holds; erasing from `gameModes`
                // ends its validity.
                const size_t at = static_cast<size_t>(smash - runs.gameModes.begin());
                // The smash run has stadium 1 whatever the pool holds: {4, 5, 6} does not contain
                // it and still expects it.
                EXPECT_EQ(runs.stadiums[at], 1);
                // Right after a draw's runs.
                EXPECT_GE(at, static_cast<size_t>(perDraw));
                // Guards the remainder against a zero divisor when neither mode is on. With two
                // runs per draw, positions 2, 4 and 6 pass, while 3 would split a freestyle run
                // from its race.
                if (perDraw) {
                    EXPECT_EQ(at % static_cast<size_t>(perDraw), 0u);
                }
                // With the smash run taken out of both lists, what is left is whole draws only, so
                // the multiples of `perDraw` below are the starts of draws again.
                runs.stadiums.erase(runs.stadiums.begin() + static_cast<long>(at));
                runs.gameModes.erase(smash);
                EXPECT_EQ(std::count(runs.gameModes.begin(), runs.gameModes.end(), SmashAttack), 0);
            }
            // Length 3 with both modes gives 6 runs. With neither mode it must be 0, and the
            // assertion has to be fatal: the loop below would advance by 0 and never end if any
            // run were left.
            ASSERT_EQ(runs.stadiums.size(), static_cast<size_t>(perDraw * c.preset.length));
            std::set<int> used;
            for (size_t k = 0; k < runs.stadiums.size(); k += static_cast<size_t>(perDraw)) {
                if (c.preset.freestyle) {
                    EXPECT_EQ(runs.gameModes[k], Freestyle);
                }
                if (c.preset.freestyle && c.preset.race) {
                    EXPECT_EQ(runs.gameModes[k + 1], Race);
                    EXPECT_EQ(runs.stadiums[k + 1], runs.stadiums[k]); // one stadium per draw
                }
                // `insert` reports false in `second` for a stadium already in the set. Pool {1, 2}
                // with length 4 has to repeat stadiums, so that case skips the check.
                if (c.poolUsedUp) {
                    EXPECT_TRUE(used.insert(runs.stadiums[k]).second) << "stadium used twice";
                }
            }
        }
        // Checked after all seeds: a possible smash run must have turned up at least once in the
        // 300, an impossible one in none of them.
        EXPECT_EQ(sawSmash, c.smashPossible) << "length " << c.preset.length;
    }
}

TEST(EventCatalogue, ABrokenFileIsRefusedWithItsFileAndEvent) {
    // Valid stadium indices are therefore 0 to 3, and the 4 in the second event below is the first
    // value out of range.
    constexpr int garageStadiums = 4;
    TempDir assets;
    // Each pair is the file's text and a fragment that the error message must contain. Events are
    // counted from 0 in the messages, so "event 1" is the one named B.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"events": {}})", "'events' must be a list"},
        {R"({"events": [{"name": "A", "length": 2, "freestyle": true, "race": false, "stadiums": [0], "price": 5, "unlocksEventAtIndex": 1}]})",
         "event 0: 'stadiums' must hold at least 'length' stadiums"},
        {R"({"events": [{"name": "A", "length": -1, "freestyle": true, "race": false, "stadiums": [0], "price": 5, "unlocksEventAtIndex": 1}]})",
         "event 0: 'length' must be a whole number from 0"},
        {R"({"events": [{"name": "A", "length": 1, "race": false, "stadiums": [0], "price": 5, "unlocksEventAtIndex": 1}]})",
         "'freestyle' is missing"},
        {R"({"events": [{"name": "A", "length": 1, "freestyle": true, "race": false, "stadiums": [0.5], "price": 5, "unlocksEventAtIndex": 1}]})",
         "'stadiums' must be a whole number from 0"},
        {R"({"events": [{"name": "A", "length": 1, "freestyle": true, "race": false, "stadiums": [0, 1], "price": 5, "unlocksEventAtIndex": 1},
                        {"name": "B", "length": 1, "freestyle": true, "race": false, "stadiums": [2, 4], "price": 5, "unlocksEventAtIndex": 1}]})",
         "events.json, event 1: 'stadiums' holds 4, but the garage has 4 stadiums"},
        {"not json", "events.json"},
    };
    ComponentRegistry registry;
    for (auto [text, message] : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load. Opening it also empties the file, so nothing of the previous case remains.
        std::ofstream(assets.path() / "events.json") << text;
        Assets files(assets.path(), registry); // a fresh cache for each version of the file
        try {
            // The result is dropped, since only the exception counts. A file that loads is
            // recorded as a failure without ending the loop, so the remaining cases still run.
            loadEventCatalogue(files, "events.json", garageStadiums);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

class Events : public ::testing::Test {
protected:
    // A fresh install, back in the garage from its first-launch run.
    void SetUp() override {
        game = std::make_unique<GameHarness>(dir.path());
        // A fatal failure in `SetUp` keeps the test body from running, so the tests may rely on
        // standing in the garage.
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
        game->gameManager().flow.quitBtn();
        ASSERT_TRUE(game->runUntilScene(GameManager::garageScene));
    }
    // Looked up again on each call because every scene has its own manager. A reference taken in
    // the garage must not be used after `startEvent()`.
    EventManager& events() { return *game->object("GAME_MANAGER")->getComponent<EventManager>(); }
    PreferenceStore& prefs() { return game->engine->prefs(); }
    // Starts event `i` as the garage's start control does.
    void startEvent(int i) {
        // The choice comes first, as the two calls after it take no index and work on the chosen
        // event.
        events().setEvent(i);
        events().createEvent();
        events().continueEvent();
        // A fatal failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
    }
    // Declared before `game` so that it is destroyed after it: the directory outlasts the game
    // that keeps its preferences there.
    TempDir dir;
    std::unique_ptr<GameHarness> game;
};

// The game's catalogue, as the garage read it, keeps its own promises: event 3 is there and
// every event it unlocks exists.
TEST_F(Events, TheGamesCatalogueLoadsInTheGarage) {
    const std::vector<EventPreset>& all = events().eventPresets;
    // Other tests index the list with this constant, so the size has to exceed it.
    ASSERT_GT(all.size(), static_cast<size_t>(EventManager::alwaysOpenEvent));
    for (const EventPreset& e : all) EXPECT_LT(e.unlocksEventAtIndex, static_cast<int>(all.size())) << e.name;
}

// The chosen event's button stands out; choosing another hands the look back, a locked
// button going back to black.
TEST_F(Events, TheChosenEventsButtonIsHighlightedAndOnlyIt) {
    EventManager& e = events();
    auto image = [&e](size_t a) { return e.eventBTNS[a]->getComponent<Image>(); };
    // Read before anything is chosen, so it is the button's ordinary colour to compare with after
    // the highlight has moved on.
    const vec4 openColor = image(EventManager::alwaysOpenEvent)->color;
    for (size_t a = 0; a < e.eventBTNS.size(); ++a) EXPECT_EQ(image(a)->outline.a, 0) << "none chosen yet";
    // Event 0 is locked on a fresh install, yet `setEvent()` takes it. That makes one pass over an
    // open button and one over a locked one.
    for (int chosen : {EventManager::alwaysOpenEvent, 0}) {
        SCOPED_TRACE(chosen);
        e.setEvent(chosen);
        for (size_t a = 0; a < e.eventBTNS.size(); ++a) {
            const bool isChosen = static_cast<int>(a) == chosen;
            // Comparing with `isChosen` checks both directions: the chosen button has the look and
            // every other button lacks it.
            EXPECT_EQ(image(a)->color == e.selectedColor, isChosen) << a;
            EXPECT_EQ(image(a)->outline == e.selectedOutline, isChosen) << a;
        }
    }
    EXPECT_EQ(image(EventManager::alwaysOpenEvent)->color, openColor);
    // If the two colours were equal, getting the colour back would prove nothing.
    EXPECT_NE(openColor, e.selectedColor);
    e.setEvent(EventManager::alwaysOpenEvent);
    EXPECT_EQ(image(0)->color, vec4(0, 0, 0, 1)) << "locked again once another is chosen";
}

// Rounds count the event's length, not its runs: length 2 with both modes reads "2 ROUNDS"
// although it makes at least 4 runs. A length of 1 takes the singular.
TEST_F(Events, TheDetailsPanelSaysHowManyRoundsOfWhichModes) {
    EventManager& e = events();
    ASSERT_NE(e.eventSummaryText.get(), nullptr);
    const struct {
        EventPreset preset;
        const char* text;
    } cases[] = {
        {preset(2, true, true, {0}), "2 ROUNDS: FREESTYLE + RACE"},
        {preset(1, false, true, {0}), "1 ROUND: RACE"},
        {preset(3, true, false, {1}), "3 ROUNDS: FREESTYLE"},
    };
    for (const auto& c : cases) {
        // Replaces the entry in the manager's own list. Choosing the same index again must still
        // rebuild the text.
        e.eventPresets[EventManager::alwaysOpenEvent] = c.preset;
        e.setEvent(EventManager::alwaysOpenEvent);
        EXPECT_EQ(e.eventSummaryText->text, c.text);
    }
}

TEST_F(Events, OnAFreshInstallOnlyTheAlwaysOpenEventCanBeChosen) {
    EventManager& e = events();
    // Buttons and presets correspond by index, so the lists must be equally long; the next check
    // keeps the loop from passing without having looked at anything.
    ASSERT_EQ(e.eventBTNS.size(), e.eventPresets.size());
    ASSERT_FALSE(e.eventBTNS.empty());
    for (size_t a = 0; a < e.eventBTNS.size(); ++a) {
        GameObject& button = *e.eventBTNS[a].get();
        const bool open = static_cast<int>(a) == EventManager::alwaysOpenEvent;
        EXPECT_EQ(button.getComponent<Button>()->interactable, open) << a;
        EXPECT_EQ(button.getComponent<Image>()->color == vec4(0, 0, 0, 1), !open) << a;
        // An open event's name is plain white; for a locked one any other colour passes.
        EXPECT_EQ(button.getComponentInChildren<Text>(true)->color == vec4(1), open) << a << ": a locked name is dimmed";
    }
}

TEST_F(Events, AnEventSurvivesTheSceneChangeAndItsRunLoadsInItsModeAndStadium) {
    startEvent(EventManager::alwaysOpenEvent);
    EventManager& e = events(); // the gameplay scene's, restored from the store
    const EventPreset& p = e.eventPresets[EventManager::alwaysOpenEvent];
    EXPECT_EQ(e.selectedEvent, EventManager::alwaysOpenEvent);
    // The index already points past the run being played: run 0 is loaded, so the next is 1.
    EXPECT_EQ(e.nextIndex, 1);
    // Only a lower bound, since a second mode or a smash run adds to the `length` runs.
    EXPECT_GE(e.eventStadiums.size(), static_cast<size_t>(p.length));
    EXPECT_TRUE(selection().isInEvent);
    EXPECT_EQ(selection().gameMode, e.eventGameModes[0]);
    EXPECT_EQ(selection().selectedStadiumIndex, e.eventStadiums[0]);
    EXPECT_EQ(prefs().getInt(keys::eventTruckId), selection().selectedTruckIndex);

    // Copies, not references, because the lists themselves are about to be spoiled. Afterwards
    // only the store can bring back the right values.
    const std::vector<int> stadiums = e.eventStadiums, modes = e.eventGameModes;
    e.eventStadiums.clear();
    e.nextIndex = 7;
    e.loadEvent();
    EXPECT_EQ(e.eventStadiums, stadiums);
    EXPECT_EQ(e.eventGameModes, modes);
    EXPECT_EQ(e.nextIndex, 1);
}

TEST_F(Events, QuittingBeforeTheOverallTableRewindsOneRunAndAfterItKeepsTheProgress) {
    // The second pass starts a new event from the garage in which the first one ended.
    for (bool counted : {false, true}) {
        SCOPED_TRACE(testing::Message() << "overall table shown " << counted);
        startEvent(EventManager::alwaysOpenEvent);
        events().canTQuitAndReset = counted;
        game->gameManager().flow.quitBtn();
        events().quitEvent(); // pressed again before the garage loads
        // The index is 1 during the first run. Quitting early takes it back to 0 so that the run
        // is played again, and the repeated quit must not rewind a second time. Once the table was
        // shown it stays 1.
        EXPECT_EQ(prefs().getInt(keys::currentEventNextIndex), counted ? 1 : 0);
        ASSERT_TRUE(game->runUntilScene(GameManager::garageScene));
        EXPECT_TRUE(game->object("MainCanvas/Career/EventReminder")->activeSelf());
    }
}

TEST_F(Events, TheEndOfAnEventForgetsItAndThePointsOfEveryCatalogueTruck) {
    startEvent(EventManager::alwaysOpenEvent);
    EventManager& e = events();
    // Ids 0 and 12 only: points of ids above a gap are forgotten too.
    prefs().setFloat(keys::eventPointsForTruck(0), 40);
    prefs().setFloat(keys::eventPointsForTruck(12), 25);
    // One past the last run, which makes `continueEvent()` end the event instead of loading
    // another run. It is saved first, so the store holds the finished state that has to be
    // cleared.
    e.nextIndex = static_cast<int>(e.eventStadiums.size());
    e.saveEvent();
    e.continueEvent();
    // Entry 0 of the stadium and mode lists stands for the whole lists.
    for (const std::string& key : {std::string(keys::selectedEventIndex), std::string(keys::currentEventNextIndex),
                                   std::string(keys::eventTruckId), keys::eventStadiumAt(0), keys::eventGameModeAt(0),
                                   keys::eventPointsForTruck(0), keys::eventPointsForTruck(12)})
        EXPECT_FALSE(prefs().hasKey(key)) << key;
    ASSERT_TRUE(game->runUntilScene(GameManager::garageScene));
    EXPECT_FALSE(selection().isInEvent);
    EXPECT_FALSE(game->object("MainCanvas/Career/EventReminder")->activeSelf());
}

} // namespace
} // namespace cf
