// The results table on the real gameplay scene: ranks, score texts, rewards, the hill-climb
// record and the career-event tables.
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "support/GameHarness.h"
#include "truck/TrickDetector.h"
#include "truck/TruckManager.h"
#include "ui/EventManager.h"
#include "ui/HighscoreTable.h"

#include <gtest/gtest.h>
#include <regex>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

constexpr const char* player = "Titan Crusher"; // the first launch's truck, id 12
const vec4 playerColor{1, 0.47f, 0.47f, 1};

struct Row {
    std::string pos, score, name;
    vec4 color{1};
    float y = 0;
};

// The first-launch run of a fresh install: the gameplay scene with its results screen.
class Results : public ::testing::Test {
protected:
    // A failed ASSERT here also keeps the test body from running, so the tests can use `game` and
    // `table` without checking them.
    void SetUp() override {
        game = std::make_unique<GameHarness>(dir.path());
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
        table = game->object("Canvas/Results")->getComponent<HighscoreTable>();
        ASSERT_NE(table, nullptr);
    }
    GameManager& gm() { return game->gameManager(); }
    // Money is kept twice, a shown amount in the prefs and an authoritative one in the saves. A
    // reward has to raise both by the same sum, so the tests read both.
    float display() { return game->engine->prefs().getFloat(keys::displayMoney); }
    float authoritative() { return game->engine->saves().load(keys::money); }
    Text& text(const char* path) { return *game->object(path)->getComponent<Text>(); }
    bool shown(const char* path) { return game->object(path)->activeSelf(); }

    // An opponent from the catalogue position `c`.
    void addOpponent(int c, float score) {
        // Adds one entry to each of three parallel lists, which must stay the same length because
        // score, name and id belong together by index. The id is read from the truck's asset and
        // not assumed to equal the catalogue position.
        const Prefab& truck = *gm().catalogue.trucks[static_cast<size_t>(c)];
        table->results.opponentScores.push_back(score);
        table->results.opponentNames.push_back(truck.name());
        table->results.opponentIDs.push_back(truck.asset().getComponent<TruckManager>()->id);
    }
    void setTricks(int points) { gm().activeTruck->getComponent<TrickDetector>()->trickPoints = points; }
    // What the end of a run sets up for its mode.
    void setMode(int mode, int scoreType, int orderType) {
        selection().gameMode = mode;
        table->results.scoreType = scoreType;
        table->results.orderType = orderType;
    }
    // Opponents are drawn before the table ranks them. The derby draws none and keeps the ones
    // already added, so its tests can fill the lists by hand first. The freestyle tests with
    // chosen scores call setMode and CreateTable instead and skip the draw.
    void endRun(int mode, int scoreType, int orderType) {
        setMode(mode, scoreType, orderType);
        table->createOpponentTimes();
        table->CreateTable();
    }

    // The rows on screen, top to bottom.
    std::vector<Row> rows() const {
        std::vector<Row> out;
        for (const ObjectRef& ref : table->highscoreEntryTransformList) {
            GameObject* row = ref.get();
            EXPECT_NE(row, nullptr);
            // EXPECT reports a dead reference but goes on, and ASSERT cannot be used in a function
            // that returns a value, so the row is skipped before it is dereferenced.
            if (!row) continue;
            EXPECT_TRUE(row->activeSelf());
            const Text* score = row->find("scoreText")->getComponent<Text>();
            out.push_back({row->find("posText")->getComponent<Text>()->text, score->text,
                           row->find("nameText")->getComponent<Text>()->text, score->color,
                           row->getComponent<RectLayout>()->anchoredPosition.y});
        }
        return out;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Row& r : rows()) out.push_back(r.name);
        return out;
    }

    // Declared before `game` so that the directory outlives the harness running in it: members are
    // destroyed in reverse order.
    TempDir dir;
    std::unique_ptr<GameHarness> game;
    HighscoreTable* table = nullptr;
};

TEST(ResultsText, WholeNumbersRoundHalvesAwayFromZeroAndTimesReadMinutesSecondsHundredths) {
    // -0.4 rounds to zero and is written without a minus sign.
    const std::pair<float, const char*> whole[] = {
        {2.5f, "3"}, {-2.5f, "-3"}, {0.4f, "0"}, {-0.4f, "0"}, {1199.5f, "1200"}, {700, "700"}};
    for (auto [value, expected] : whole) EXPECT_EQ(wholeNumberText(value), expected) << value;
    // Hundredths are cut off, not rounded: 75.456 s is 1 minute, 15 seconds and 45 hundredths.
    const std::pair<float, const char*> times[] = {
        {75.456f, "01:15:45"}, {0, "00:00:00"}, {65.25f, "01:05:25"}, {125.25f, "02:05:25"}, {600, "10:00:00"}};
    for (auto [value, expected] : times) EXPECT_EQ(raceTimeText(value), expected) << value;
}

// Demolition derby adds no player row, so the table is the opponents alone.
TEST_F(Results, TheExchangeSortRanksTiesItsOwnWay) {
    struct Case {
        int orderType;
        std::vector<float> scores; // catalogue positions 0, 1, 2
        std::vector<std::string> expected;
    };
    // Each slot is compared with the later ones and swapped only for a strictly better score. With
    // 3, 3, 5 highest first, C swaps with A at once and leaves A last, behind B; a stable sort
    // would have given C, A, B. Full ties swap nothing and keep the catalogue order.
    const Case cases[] = {
        // C passes A in slot 0, then B sits above A although they tied.
        {1, {3, 3, 5}, {"Gravel Goblin", "Rattle Can", "Mud Puppy"}},
        {0, {5, 5, 3}, {"Gravel Goblin", "Rattle Can", "Mud Puppy"}},
        {1, {7, 7, 7}, {"Mud Puppy", "Rattle Can", "Gravel Goblin"}},
        {0, {1, 2, 3}, {"Mud Puppy", "Rattle Can", "Gravel Goblin"}},
    };
    for (const Case& c : cases) {
        table->results.opponentScores.clear();
        table->results.opponentNames.clear();
        table->results.opponentIDs.clear();
        for (int i = 0; i < 3; ++i) addOpponent(i, c.scores[static_cast<size_t>(i)]);
        endRun(DemolitionDerby, 1, c.orderType);
        EXPECT_EQ(names(), c.expected) << "orderType " << c.orderType;
        ASSERT_EQ(rows().size(), 3u);
        EXPECT_EQ(rows()[0].pos, "1");
        EXPECT_EQ(rows()[2].pos, "3");
    }
}

TEST_F(Results, FreestyleTieRanksTheOpponentAboveThePlayerUntilTheRoundTable) {
    addOpponent(0, 800);
    addOpponent(1, 700);
    addOpponent(2, 600);
    // The player's 700 equals Rattle Can's. The player is ranked from behind the opponents in the
    // list and a tie swaps nothing, so the place here is 3.
    setTricks(700);
    setMode(Freestyle, 1, 1);
    table->CreateTable();
    EXPECT_EQ(names(), (std::vector<std::string>{"Mud Puppy", "Rattle Can", player, "Gravel Goblin"}));
    EXPECT_EQ(table->results.playerPosition, 3);
    EXPECT_EQ(rows()[2].color, playerColor);
    EXPECT_EQ(rows()[1].color, vec4(1));

    // The last of three event runs, with earlier points stored for Mud Puppy (id 0).
    selection().isInEvent = true;
    auto& events = *game->object("GAME_MANAGER")->getComponent<EventManager>();
    events.eventPresets = {{.price = 600, .unlocksEventAtIndex = 5}};
    // Three stadiums with nextIndex 3 mean that no run is left, which makes this the event's last
    // one.
    events.eventStadiums = events.eventGameModes = {3, 3, 3};
    events.nextIndex = 3;
    // Points from earlier runs live in the prefs under the truck's id. This round's 20 will be
    // added to them: 40 + 20 = 60.
    game->engine->prefs().setFloat(keys::eventPointsForTruck(0), 40);
    // A counter of 2 makes the next call show the round table and the one after it the overall
    // table, which sets the counter back to 0.
    table->tableCounter = 2;

    // Points are dealt from the worst place up and the tied opponent again comes first, so Rattle
    // Can gets 10 and the player 15. That turns the tie round: the player is now second.
    table->nexTable();
    EXPECT_EQ(text("Canvas/Results/Title").text, "ROUND RESULTS");
    // Worst first gave Gravel Goblin 5, Rattle Can 10, the player 15 and Mud Puppy 20.
    EXPECT_EQ(names(), (std::vector<std::string>{"Mud Puppy", player, "Rattle Can", "Gravel Goblin"}));
    EXPECT_EQ(rows()[1].score, "15");
    EXPECT_EQ(table->results.playerPosition, 2);
    EXPECT_EQ(display(), Wallet::startingMoney) << "no prize before the overall table";
    EXPECT_TRUE(shown("Canvas/Results/restartBtn"));

    // Overall totals are written back to the prefs as well as shown. The player had nothing
    // stored, so 0 + 15 leaves 15 under id 12.
    table->nexTable();
    EXPECT_EQ(text("Canvas/Results/Title").text, "OVERALL RESULTS");
    EXPECT_EQ(rows()[0].score, "60");
    EXPECT_EQ(game->engine->prefs().getFloat(keys::eventPointsForTruck(0)), 60);
    EXPECT_EQ(game->engine->prefs().getFloat(keys::eventPointsForTruck(12)), 15);
    EXPECT_FALSE(shown("Canvas/Results/restartBtn"));
    EXPECT_TRUE(events.canTQuitAndReset);
    EXPECT_EQ(table->tableCounter, 0);
    // The prize by the round table's rank 2: half the price, and no unlock.
    EXPECT_EQ(table->cashReward, 300);
    EXPECT_EQ(display(), Wallet::startingMoney + 300);
    EXPECT_EQ(authoritative(), Wallet::startingMoney + 300);
    EXPECT_EQ(game->engine->saves().load(keys::eventUnlocked(5)), 0);
}

TEST_F(Results, RewardsGoByRankAndMode) {
    // `lastRun` decides whether a win unlocks the next event. A `position` of 0 stands for a run
    // without a place and earns the lowest bracket.
    struct Case {
        int mode;
        bool inEvent, lastRun;
        int position;
        float reward;
        bool unlocks;
    };
    const Case cases[] = {
        {Race, false, false, 1, 1000, false}, {Race, false, false, 2, 500, false},
        {Race, false, false, 3, 100, false},  {Race, false, false, 4, 50, false},
        {Race, false, false, 0, 50, false},   {Freestyle, false, false, 1, 10000, false},
        {SmashAttack, false, false, 2, 5000, false}, {Freestyle, false, false, 3, 1000, false},
        {SmashAttack, false, false, 9, 500, false},
        // Events pay from the preset's price 600; only winning the last run unlocks.
        {Race, true, true, 1, 600, true},     {Race, true, false, 1, 600, false},
        {Freestyle, true, true, 2, 300, false}, {Freestyle, true, true, 3, 100, false},
        {Freestyle, true, true, 4, 60, false},  {Freestyle, true, true, 0, 60, false},
    };
    auto& events = *game->object("GAME_MANAGER")->getComponent<EventManager>();
    // The paying preset stands at index 1 and an empty one at 0, so a payout read from the wrong
    // index would not give the expected sums.
    events.eventPresets = {{}, {.price = 600, .unlocksEventAtIndex = 7}};
    events.selectedEvent = 1;
    // With two stadiums, nextIndex 2 marks the last run and 1 an earlier one.
    events.eventStadiums = {2, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", event " << c.inEvent << ", rank " << c.position);
        // The unlock is cleared for each case; otherwise the one win that unlocks would still be
        // stored when later cases expect 0.
        game->engine->saves().save(keys::eventUnlocked(7), 0);
        selection().gameMode = c.mode;
        selection().isInEvent = c.inEvent;
        events.nextIndex = c.lastRun ? 2 : 1;
        table->results.playerPosition = c.position;
        // Balances grow from case to case, so the change is checked and not the total.
        const float before = display(), beforeAuthoritative = authoritative();
        table->rewardPlayer();
        EXPECT_EQ(table->cashReward, c.reward);
        EXPECT_EQ(display() - before, c.reward);
        EXPECT_EQ(authoritative() - beforeAuthoritative, c.reward);
        const std::string& label = text("Canvas/Results/RewardText").text;
        EXPECT_EQ(label.substr(0, 1), "+");
        EXPECT_EQ(label.substr(1), wholeNumberText(c.reward));
        EXPECT_TRUE(shown("Canvas/Results/RewardText"));
        EXPECT_EQ(game->engine->saves().load(keys::eventUnlocked(7)), c.unlocks ? 1 : 0);
    }
}

TEST_F(Results, RaceWithThePlayerFastestPaysTheTopRaceRewardAndShowsTimes) {
    table->results.bestTime = 20;
    // 15.5 s is below the 20 s from which the opponents' times start, so the player wins whatever
    // is drawn.
    gm().run.timerTime = 15.5f;
    endRun(Race, 0, 0);
    // Each opponent's time lies in [bestTime, bestTime + its catalogue position + 1].
    ASSERT_EQ(table->results.opponentScores.size(), 12u);
    for (size_t k = 0; k < table->results.opponentScores.size(); ++k) {
        // The spread goes by catalogue position, so the id is turned back into one first. At
        // position 0 the upper bound is 21, at position 11 it is 32.
        const int c = gm().catalogue.positionOf(table->results.opponentIDs[k]);
        EXPECT_GE(table->results.opponentScores[k], 20.0f);
        EXPECT_LE(table->results.opponentScores[k], 21.0f + static_cast<float>(c));
    }
    // Comes after endRun because the reward goes by the place that building the table worked out.
    table->rewardPlayer();

    const std::vector<Row> shownRows = rows();
    ASSERT_EQ(shownRows.size(), 13u);
    EXPECT_EQ(shownRows[0].name, player);
    EXPECT_EQ(shownRows[0].score, "00:15:50");
    EXPECT_EQ(table->results.playerPosition, 1);
    const std::regex time(R"(\d\d:\d\d:\d\d)");
    for (size_t k = 0; k < shownRows.size(); ++k) {
        EXPECT_TRUE(std::regex_match(shownRows[k].score, time)) << shownRows[k].score;
        if (k > 0) {
            // Comparing text works because the pattern asks for two digits in every field, so
            // alphabetical order is also time order.
            EXPECT_LE(shownRows[k - 1].score, shownRows[k].score) << "fastest first";
        }
    }
    EXPECT_EQ(table->cashReward, 1000);
    EXPECT_EQ(display(), Wallet::startingMoney + 1000);
    EXPECT_EQ(authoritative(), Wallet::startingMoney + 1000);
    EXPECT_EQ(text("Canvas/Results/RewardText").text, "+1000");
}

TEST_F(Results, HillClimbKeepsTheDistanceRecordAndPaysTheRoadMoney) {
    // The distance is taken from the truck's z: 250.4 is written as 250m, while the stored record
    // keeps the fraction.
    gm().activeTruck->transform().setPosition(vec3(0, 2, 250.4f));
    table->results.collectedCredits = 300;
    endRun(HillClimb, 0, 1);
    table->rewardPlayer();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(text("Canvas/Results/Panel/HcMeters").text, "250m");
    EXPECT_TRUE(shown("Canvas/Results/Panel/HcMeters"));
    // The reference stays bound to the same widget, so the text read through it after the second
    // CreateTable is the new one.
    const Text& record = text("Canvas/Results/Panel/RecordText");
    EXPECT_TRUE(record.gameObject().activeSelf());
    EXPECT_EQ(record.text, "NEW RECORD!!!");
    EXPECT_EQ(record.color, vec4(1, 0.92156863f, 0.015686275f, 1));
    EXPECT_EQ(game->engine->prefs().getFloat(keys::hillClimbRecord), 250.4f);
    EXPECT_EQ(table->cashReward, 300);
    EXPECT_EQ(authoritative(), Wallet::startingMoney + 300);

    // A shorter drive keeps the record and says so.
    gm().activeTruck->transform().setPosition(vec3(0, 2, 100));
    table->CreateTable();
    EXPECT_EQ(record.text, "RECORD: 250m");
    EXPECT_EQ(game->engine->prefs().getFloat(keys::hillClimbRecord), 250.4f);
}

TEST_F(Results, RoadMoneyRoundsHalvesToEven) {
    selection().gameMode = HillClimb;
    // The reward rounds a half to the even neighbour, unlike wholeNumberText: 2.5 credits pay 2,
    // though 2.5 as text reads 3. The values on either side of 100.5 show that only exact halves
    // are special.
    const std::pair<float, float> cases[] = {{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {1.5f, 2}, {100.49f, 100}, {100.51f, 101}};
    for (auto [credits, reward] : cases) {
        const float before = display(), beforeAuthoritative = authoritative();
        table->results.collectedCredits = credits;
        table->rewardPlayer();
        EXPECT_EQ(table->cashReward, reward) << credits;
        EXPECT_EQ(display() - before, reward) << credits;
        EXPECT_EQ(authoritative() - beforeAuthoritative, reward) << credits;
    }
}

TEST_F(Results, DemolitionDerbyShowsAnEmptyTableAndPaysTheLowestBracket) {
    // The derby draws no opponents and adds no player row, so the place stays 0, which pays 500
    // like a low rank.
    endRun(DemolitionDerby, 1, 1);
    table->rewardPlayer();
    EXPECT_TRUE(table->results.opponentScores.empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(table->results.playerPosition, 0);
    EXPECT_EQ(table->cashReward, 500);
    EXPECT_EQ(display(), Wallet::startingMoney + 500);
    EXPECT_EQ(authoritative(), Wallet::startingMoney + 500);
}

// A run without a ranking heads no columns; the derby's and the city's panel names the mode
// rather than standing empty, and hill climb's shows its distance.
TEST_F(Results, APanelWithoutRowsDropsItsColumnsAndNamesTheModeUnlessItShowsADistance) {
    const struct {
        int mode;
        bool columns;
        const char* modeName; // nullptr: not shown
    } cases[] = {
        {DemolitionDerby, false, "DEMOLITION DERBY"},
        {City, false, "CITY"},
        {HillClimb, false, nullptr},
        {Freestyle, true, nullptr}, // last: its opponents stay drawn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Freestyle's drawn opponents stay in the lists, and a derby run after it would show them
        // as rows.
        endRun(c.mode, 1, 1);
        EXPECT_EQ(rows().empty(), !c.columns);
        EXPECT_EQ(shown("Canvas/Results/Panel/Header"), c.columns);
        EXPECT_EQ(shown("Canvas/Results/Panel/ModeText"), c.modeName != nullptr);
        if (c.modeName) {
            EXPECT_EQ(text("Canvas/Results/Panel/ModeText").text, c.modeName);
        }
    }
}

TEST_F(Results, RowsSit125ApartAndTheSixthAndLaterLengthenTheContent) {
    auto& content = *game->object("Canvas/Results/Panel/Table/Content")->getComponent<RectLayout>();
    const UiRect viewport{vec2(0), vec2(1100, 660)};
    const UiRect before = content.rectIn(viewport);
    for (int i = 0; i < 5; ++i) addOpponent(i, static_cast<float>(100 - i));
    endRun(DemolitionDerby, 1, 1);
    EXPECT_EQ(content.rectIn(viewport).max.y, before.max.y) << "five rows fit";
    // A copy of the references, kept so that the end of the test can tell that rebuilding the
    // table destroyed these rows.
    const std::vector<ObjectRef> fiveRows = table->highscoreEntryTransformList;

    // Row k > 4 puts the content's bottom 132 * k - 528 below the viewport's; the top stays.
    const std::pair<int, float> lengths[] = {{6, 132}, {8, 396}};
    for (auto [count, lower] : lengths) {
        while (static_cast<int>(table->results.opponentScores.size()) < count)
            addOpponent(static_cast<int>(table->results.opponentScores.size()), 0);
        table->CreateTable();
        const UiRect after = content.rectIn(viewport);
        // Here y grows downwards, so `min` holds the top edge and `max.y` the bottom one.
        EXPECT_EQ(after.min, before.min) << count << " rows";
        EXPECT_EQ(after.max.x, before.max.x) << count << " rows";
        EXPECT_FLOAT_EQ(after.max.y - before.max.y, lower) << count << " rows";
    }
    const std::vector<Row> shownRows = rows();
    ASSERT_EQ(shownRows.size(), 8u);
    for (size_t k = 0; k < shownRows.size(); ++k) EXPECT_EQ(shownRows[k].y, -125.0f * static_cast<float>(k) - 62.70001f);
    // The earlier rows are gone and the template stays hidden.
    for (const ObjectRef& old : fiveRows) EXPECT_EQ(old.get(), nullptr);
    EXPECT_FALSE(shown("Canvas/Results/Panel/Table/Content/EntryTemplate"));
}

TEST_F(Results, TheTableScrollsToThePlayersRowAndHighlightsIt) {
    auto& view = *game->object("Canvas/Results/Panel/Table")->getComponent<ScrollContent>();
    // The scroll leaves two rows above the player's but stops where the last five rows fill the
    // view. Rank 7 gives (6 - 2) * 125 = 500. Rank 13 of 13 would give 10 rows, yet 13 - 5 = 8 is
    // the limit, so 1000. Ranks 1 and 3 need no scrolling.
    const struct {
        int opponentsAhead, opponentsBehind;
        float scroll; // canvas units: the player's row two below the top, or the last five rows
    } cases[] = {{0, 12, 0}, {2, 3, 0}, {6, 6, 500}, {12, 0, 125 * 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opponentsAhead << " ahead");
        table->results.opponentScores.clear();
        table->results.opponentNames.clear();
        table->results.opponentIDs.clear();
        // 900 and 10 lie on either side of the player's 500, so the rank is the number ahead plus
        // one, with no tie against the player.
        for (int i = 0; i < c.opponentsAhead + c.opponentsBehind; ++i) addOpponent(i, i < c.opponentsAhead ? 900.0f : 10.0f);
        setTricks(500);
        setMode(Freestyle, 1, 1);
        table->CreateTable();
        const int rank = c.opponentsAhead + 1;
        ASSERT_EQ(table->results.playerPosition, rank);
        EXPECT_FLOAT_EQ(view.scroll, c.scroll);
        // The player's row lies inside the five rows the view shows.
        const float top = 125.0f * static_cast<float>(rank - 1);
        EXPECT_GE(top, view.scroll);
        EXPECT_LE(top + 125, view.scroll + 5 * 125);
        for (size_t k = 0; k < table->highscoreEntryTransformList.size(); ++k) {
            const vec4 background = table->highscoreEntryTransformList[k]->getComponent<Image>()->color;
            // The equality is checked for each row, so a missing highlight on the player's row
            // fails just as a stray one elsewhere does.
            EXPECT_EQ(background == table->playerRowBackground, static_cast<int>(k) + 1 == rank) << "row " << k + 1;
        }
    }
}

// The replay screen leaves the truck alone on screen with its own controls; going back shows
// the results as they were, whatever the run had already hidden (a paid double, the restart
// of an event's last table) or shown meanwhile. The controls keep their paths throughout.
TEST_F(Results, TheReplayScreenSetsTheResultsAsideAndBringsThemBackAsTheyWere) {
    const char* const results[] = {"Canvas/Results/Backdrop", "Canvas/Results/Title", "Canvas/Results/Panel",
                                   "Canvas/Results/ReplayBtn", "Canvas/Results/RewardText",
                                   "Canvas/Results/DoubleRewardBtn", "Canvas/Results/continueBtn",
                                   "Canvas/Results/restartBtn", "Canvas/Results/quitBtn",
                                   "Canvas/Results/SettingsBtn"};
    const char* const replay[] = {"Canvas/Results/ReplaySlider", "Canvas/Results/ReplayControls/ReplayPauseBtn",
                                  "Canvas/Results/ReplayControls/ReplayBackBtn"};
    // Looks at the parents too, unlike shown(): a control hidden along with its parent counts as
    // unseen.
    auto seen = [&](const char* path) { return game->object(path)->activeInHierarchy(); };
    auto click = [&](const char* path) { game->object(path)->getComponent<Button>()->click(); };
    for (bool restartHidden : {false, true}) {
        SCOPED_TRACE(restartHidden ? "an event's overall table" : "a run's table");
        gm().run.startEndRoutine();
        // Set before the snapshot, so that the state to come back to differs between the two
        // passes.
        game->object("Canvas/Results/restartBtn")->setActive(!restartHidden);
        std::vector<bool> before;
        for (const char* path : results) before.push_back(seen(path));
        ASSERT_TRUE(seen("Canvas/Results/DoubleRewardBtn")) << "a reward to double";

        click("Canvas/Results/ReplayBtn");
        for (const char* path : results) EXPECT_FALSE(seen(path)) << path;
        for (const char* path : replay) EXPECT_TRUE(seen(path)) << path;
        // What the run shows while the replay plays waits for the results to come back.
        game->object("Canvas/Results/restartBtn")->setActive(true);
        game->step();
        // The button has just been switched on, yet one step later it must still be out of sight.
        EXPECT_FALSE(seen("Canvas/Results/restartBtn"));

        click("Canvas/Results/ReplayControls/ReplayBackBtn");
        // The restart button is the exception: it was switched on during playback, so it shows
        // afterwards even where the snapshot had it hidden. The string_view compares characters;
        // two plain pointers would compare addresses.
        for (size_t i = 0; i < std::size(results); ++i)
            EXPECT_EQ(seen(results[i]), before[i] || std::string_view(results[i]) == "Canvas/Results/restartBtn") << results[i];
        for (const char* path : replay) EXPECT_FALSE(seen(path)) << path;
    }
}

} // namespace
} // namespace cf
