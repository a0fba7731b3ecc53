// Sponsor breaks and the rewards outside play, on the real scenes: the results' doubled
// reward, the garage's money, a run's extra time and fuel, and the one-time link rewards.
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/storage/AtomicFile.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "support/GameHarness.h"
#include "truck/MonsterTruckController.h"
#include "ui/AdGlue.h"
#include "ui/HighscoreTable.h"
#include "ui/InternetLinks.h"
#include "ui/LinkAddresses.h"
#include "ui/SponsorBreak.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

// Comes to 302 steps, about 5.03 s; the two spare frames keep rounding in the summed time from
// leaving a break open when the checks run.
constexpr int breakFrames = 5 * 60 + 2; // a whole break on the 1/60 s clock, and its end

// Shared helpers over one running game. Public access matters because the table steps get a
// FirstRun&: a TEST_F body is a class derived from FirstRun, and C++ lets it use protected members
// only through its own type, not through a plain FirstRun.
class Rewards : public ::testing::Test {
public: // the cases' steps reach them too
    GameManager& gm() { return game->gameManager(); }
    // The balance is kept twice, here in the preferences and below in the save store, and the
    // cases check both so that a payment reaching only one of them fails.
    float display() { return game->engine->prefs().getFloat(keys::displayMoney); }
    float authoritative() { return game->engine->saves().load(keys::money); }
    // Throws on an unknown path, so a renamed object fails the test with its path in the message
    // instead of a null dereference. Bare names and slash-separated paths both work.
    GameObject& object(const char* path) {
        GameObject* o = game->object(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    bool shown(const char* path) { return object(path).activeSelf(); }
    std::string text(const char* path) { return object(path).getComponentInChildren<Text>(true)->text; }
    void click(const char* path) { object(path).getComponent<Button>()->click(); }
    SponsorBreak& sponsorBreak() { return *game->object("SponsorBreak")->getComponent<SponsorBreak>(); }

    // A new game on a new data directory.
    void newInstall() {
        // The old game goes first, since it runs on the folder that the next line replaces.
        game.reset();
        dir = std::make_unique<TempDir>();
    }

    // Declared before the game: members are destroyed in reverse order, so the folder outlives the
    // game that uses it.
    std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
    std::unique_ptr<GameHarness> game;
};

// The first-launch run of a fresh install, its results screen with a reward of 5000.
class FirstRun : public Rewards {
protected:
    // Also called from inside a case as a full reset, so it has to build everything anew, the
    // table pointer included. The reward is already in both balances when it returns; a doubled
    // reward therefore adds another 5000 on top.
    void SetUp() override {
        newInstall();
        game = std::make_unique<GameHarness>(dir->path());
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
        table = game->object("Canvas/Results")->getComponent<HighscoreTable>();
        selection().gameMode = HillClimb;
        table->results.collectedCredits = 5000;
        table->rewardPlayer();
        ASSERT_EQ(display(), Wallet::startingMoney + 5000);
    }
    // Belongs to the scene of the current game and is looked up again by each SetUp.
    HighscoreTable* table = nullptr;
};

// Each row presses the offer, does something during the break, lets it run out, then presses
// again. Watched: the balance goes from start + 5000 to start + 10000, and the second press adds
// nothing. Skipped: it stays at start + 5000, and the second press, watched through, adds the
// 5000.
TEST_F(FirstRun, OnlyABreakWatchedToItsEndPaysTheRewardAgainOnce) {
    struct Case {
        const char* name;
        void (*during)(FirstRun&); // after the break started
        bool noSponsors;                // the break has no card to load
        float gained;                   // by this break
        float gainedByAnotherTry;       // by pressing the control again afterwards
    };
    const Case cases[] = {
        {"watched", [](FirstRun&) {}, false, 5000, 0},
        {"pressed again during the break", [](FirstRun& t) { t.click("DoubleRewardBtn"); }, false, 5000, 0},
        {"skipped", [](FirstRun& t) {
             // 150 frames are 2.5 s, by which time the skip control is on show and the break is
             // still running.
             t.game->step(150);
             t.click("SponsorSkipBtn");
         }, false, 0, 5000},
        {"no card to load", [](FirstRun&) {}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run this once, but each row needs its own fresh install, or
        // the payments of earlier rows would count in its balance.
        SetUp();
        if (c.noSponsors) sponsorBreak().sponsors.clear();
        click("DoubleRewardBtn");
        c.during(*this);
        // Runs the full length for the skipped and empty breaks too, so a payment arriving late
        // would still be caught by the checks.
        game->step(breakFrames);
        EXPECT_FALSE(sponsorBreak().showing());
        EXPECT_EQ(game->engine->time().timeScale, 1) << "the game runs again";
        EXPECT_EQ(display(), Wallet::startingMoney + 5000 + c.gained);
        EXPECT_EQ(authoritative(), Wallet::startingMoney + 5000 + c.gained);
        const bool paid = c.gained > 0;
        EXPECT_EQ(shown("Canvas/Results/DoubleRewardBtn"), !paid);
        EXPECT_EQ(text("Canvas/Results/RewardText"), paid ? "+10000" : "+5000");
        // Goes straight to the Button component, so it also presses a control that is hidden after
        // a payment; hiding alone is not enough to pass, the second payment itself must not
        // happen.
        click("DoubleRewardBtn");
        game->step(breakFrames);
        EXPECT_EQ(authoritative(), Wallet::startingMoney + 5000 + c.gained + c.gainedByAnotherTry);
    }
}

// With the time scale at 0 a countdown on game time would stand still. After 150 frames 2.5 s of
// the 5 are left and the text says 3, so the seconds are rounded up.
TEST_F(FirstRun, TheBreakPausesTheGameAndCountsDownOnTheUnscaledClock) {
    click("DoubleRewardBtn");
    EXPECT_TRUE(sponsorBreak().showing());
    EXPECT_EQ(game->engine->time().timeScale, 0);
    EXPECT_EQ(text("Canvas/SponsorBreak/Card/Countdown"), "Your reward in 5");
    EXPECT_FALSE(shown("Canvas/SponsorBreak/Card/SponsorSkipBtn")) << "no skip before its time";
    game->step(150);
    EXPECT_EQ(text("Canvas/SponsorBreak/Card/Countdown"), "Your reward in 3");
    EXPECT_TRUE(shown("Canvas/SponsorBreak/Card/SponsorSkipBtn"));
    EXPECT_FALSE(text("Canvas/SponsorBreak/Card/Sponsor").empty());
}

TEST_F(FirstRun, IsOfferedOnlyForARewardAboveZeroOutsideEvents) {
    EXPECT_TRUE(shown("Canvas/Results/DoubleRewardBtn"));
    // Calling rewardPlayer again makes the table decide anew whether to offer, without needing
    // another run.
    table->results.collectedCredits = 0;
    table->rewardPlayer();
    EXPECT_FALSE(shown("Canvas/Results/DoubleRewardBtn"));
    // The reward is above zero again here, so the event flag is the one thing left that can hide
    // the offer.
    table->results.collectedCredits = 300;
    selection().isInEvent = true;
    table->rewardPlayer();
    EXPECT_FALSE(shown("Canvas/Results/DoubleRewardBtn"));
    // Put back so that no later test in this process can find the flag set.
    selection().isInEvent = false;
}

TEST_F(FirstRun, ARewardThatCannotBeSavedIsNotPaidAndTheNoticeSaysSo) {
    // Calls the payout directly with no break before it, which keeps the failing writes limited to
    // the payout's own saving.
    gm().setAdType(5);
    // Every write step reports a full disk for as long as the hook is set; it is taken out right
    // after the payout, before anything is checked.
    setWriteFaultHook([](WriteStep, const std::filesystem::path&) { return ENOSPC; });
    gm().rewardAd();
    setWriteFaultHook(nullptr);
    EXPECT_TRUE(shown("Canvas/SaveNotice"));
    // Both balances must stay put: a display that moved ahead of the save would show money that is
    // gone at the next start.
    EXPECT_EQ(authoritative(), Wallet::startingMoney + 5000);
    EXPECT_EQ(display(), Wallet::startingMoney + 5000);
    EXPECT_TRUE(shown("Canvas/Results/DoubleRewardBtn")) << "the offer stays for another try";
    EXPECT_EQ(text("Canvas/Results/RewardText"), "+5000");
}

TEST_F(FirstRun, RunOffersGrantTimeAndFuelOncePerRun) {
    RunController& run = gm().run;
    // SetUp left the game at its results, so the run is put back into its active state for the
    // offers to appear.
    run.started = true;
    run.ended = false;
    auto& truck = *gm().activeTruck->getComponent<MonsterTruckController>();

    selection().gameMode = Freestyle;
    run.timerTime = 20;
    // The offer follows the run's values on the next frame, hence a step after each change. The
    // limit lies somewhere from 10 to 20 s.
    game->step();
    EXPECT_FALSE(shown("ExtraTimeBtn")) << "not while time is plenty";
    run.timerTime = 10;
    game->step();
    ASSERT_TRUE(shown("ExtraTimeBtn"));
    click("ExtraTimeBtn");
    game->step(breakFrames);
    // 10 + 30 = 40. The break's five seconds would show as about 35 if the clock had kept running;
    // the 0.05 allows for about three frames outside the pause.
    EXPECT_NEAR(run.timerTime, 40, 0.05f) << "30 s more, the break itself paused the clock";
    EXPECT_FALSE(shown("ExtraTimeBtn")) << "once per run";

    // Same run, other mode: having used the time offer must not use up the fuel offer.
    selection().gameMode = HillClimb;
    truck.fuelAmount = 12;
    game->step();
    ASSERT_TRUE(shown("RefuelBtn"));
    click("RefuelBtn");
    game->step(breakFrames);
    // Not compared with an exact full tank, as the truck may burn a little in the frames after the
    // break ends.
    EXPECT_GT(truck.fuelAmount, 99);
    EXPECT_FALSE(shown("RefuelBtn"));
    EXPECT_EQ(authoritative(), Wallet::startingMoney + 5000) << "neither pays money";
}

// A player who has finished the first run, in the garage.
class GarageOffers : public Rewards {
protected:
    // The flags must be saved to the file before start(), because the game reads its preferences
    // from there; without them it would go through the first launch again.
    void SetUp() override {
        PreferenceStore prefs(dir->path() / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        prefs.setInt(keys::firstTruck, 1);
        prefs.save();
        start();
    }
    // Restarts on the same folder, so what was saved carries over. The reset comes first because
    // assigning the new harness directly would build it while the old game still had the same
    // files.
    void start() {
        game.reset();
        game = std::make_unique<GameHarness>(dir->path());
        game->step(2);
    }
};

// The amount varies, so four payments are drawn and checked against the range, not a fixed sum.
// They add up in one game, which is why each round measures from its own starting balance.
TEST_F(GarageOffers, TheMoneyOfferPaysFrom500To1199AndShowsTheAmount) {
    for (int k = 0; k < 4; ++k) {
        const float before = authoritative();
        click("MoneyOfferBtn");
        game->step(breakFrames);
        const float gained = authoritative() - before;
        EXPECT_GE(gained, 500);
        EXPECT_LE(gained, 1199);
        EXPECT_EQ(display() - before, gained);
        EXPECT_TRUE(shown("HUD/RewardAdPanel"));
        EXPECT_EQ(text("HUD/RewardAdPanel/RewardAdText"), "+" + std::to_string(static_cast<int>(gained)));
        EXPECT_EQ(text("HUD/Money/Amount"), std::to_string(static_cast<int>(authoritative())));
        // Closing the panel lets the next round prove that its own payment opened it.
        click("RewardAdOkBtn");
        EXPECT_FALSE(shown("HUD/RewardAdPanel"));
    }
}

TEST_F(GarageOffers, TheShareRewardIsPaidOnceAndItsControlStaysHiddenAfterwards) {
    EXPECT_TRUE(shown("ShareForCashBtn"));
    click("ShareForCashBtn");
    EXPECT_EQ(authoritative(), Wallet::startingMoney + 9000);
    EXPECT_EQ(display(), Wallet::startingMoney + 9000);
    EXPECT_EQ(game->engine->prefs().getInt(keys::hasDoneShareForCash), 1);
    EXPECT_FALSE(shown("ShareForCashBtn"));
    EXPECT_TRUE(shown("HUD/ShareNotice")) << "and the game was shared";
    EXPECT_EQ(text("HUD/ShareNotice/Title"), "Share your high score");

    // Bypasses the hidden control, so the refusal has to come from the saved flag and not from the
    // button being out of reach.
    game->object("MainCanvas/MainMenu/Links")->getComponent<InternetLinks>()->shareForCash();
    EXPECT_EQ(authoritative(), Wallet::startingMoney + 9000) << "a second call pays nothing";
    start();
    EXPECT_FALSE(shown("ShareForCashBtn")) << "hidden at the next creation";
}

TEST_F(GarageOffers, LinksWithoutAnAddressAreHiddenAndPayNothing) {
    for (const char* link : {"InstagramBtn", "WebsiteBtn", "YoutubeBtn", "DiscordBtn", "YoutubeForCashBtn"})
        EXPECT_FALSE(shown(link)) << link;
    // The call must also leave the done flag at 0, or a link that led nowhere would have used up
    // the one-time reward.
    game->object("MainCanvas/MainMenu/Links")->getComponent<InternetLinks>()->YoutubeForCash();
    EXPECT_EQ(authoritative(), Wallet::startingMoney);
    EXPECT_EQ(game->engine->prefs().getInt(keys::hasDoneVideoForCash), 0);
}

// An empty address is accepted as a link that is switched off. Refused are other schemes, an
// address with a space and shell text after it, https with no host, a value that is not a string
// and a root that is not an object.
TEST(LinkAddresses, OnlyEmptyOrWebAddressesReachTheOpener) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"website": ""})", true},
        {R"({"website": "https://crushfield.example/news"})", true},
        {R"({"website": "file:///etc/passwd"})", false},
        {R"({"website": "http://crushfield.example"})", false},
        {R"({"website": "https://a.example/ ; rm -rf ~"})", false},
        {R"({"website": "https://"})", false},
        {R"({"website": 7})", false},
        {R"(["https://crushfield.example"])", false},
    };
    for (auto [json, accepted] : cases) {
        TempDir assetsDir;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load below reads it.
        std::ofstream(assetsDir.path() / "links.json") << json;
        ComponentRegistry registry;
        Assets assets(assetsDir.path(), registry);
        if (accepted) EXPECT_NO_THROW(LinkAddresses::load(assets, "links.json")) << json;
        else EXPECT_THROW(LinkAddresses::load(assets, "links.json"), AssetError) << json;
    }
}

// Every scene has its own sponsor card, but the service is set up once per start, and the
// game says so once.
TEST(AdsAnnouncement, IsLoggedOncePerGameStartWhateverTheScenes) {
    // Moves on by one character after each find, so it counts every place where the text starts.
    auto count = [](const std::string& log, const std::string& said) {
        int n = 0;
        for (size_t at = log.find(said); at != std::string::npos; at = log.find(said, at + 1)) ++n;
        return n;
    };
    TempDir dir;
    // Throws away what earlier tests logged; the call at the end of each round does the same for
    // the next, so each start is counted alone.
    Log::takeCaptured();
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        GameHarness game(dir.path());
        // The garage, then a run, then the run again: three scenes with a service each.
        ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
        game.gameManager().flow.playScene(GameManager::gameplayScene);
        // Gives the scene change time to begin; otherwise the wait below could be met by the
        // gameplay scene that is still loaded.
        game.step(2);
        ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
        EXPECT_TRUE(game.object("SponsorBreak")->getComponent<SponsorBreak>()->isInitialized())
            << "the new scene's service is set up";
        const std::string log = Log::takeCaptured();
        EXPECT_EQ(count(log, "Ads initialized!!"), 1);
        EXPECT_EQ(count(log, "sponsors: break service for "), 1);
    }
}

} // namespace
} // namespace cf
