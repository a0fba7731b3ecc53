/*
 * Checks that the player's money, held both as a display copy in the preferences and as a balance
 * in the wallet's own file, stays consistent through starts, failed writes and corrupt files. The
 * first tests use the wallet alone and start it again on the same folder to see what reached the
 * disk. The last two run the whole game and also check the notice the player sees. Failures come
 * from a write fault hook that returns an error number; it stays in force until cleared, so each
 * test clears it before expecting a write to succeed.
 */
#include "StorageTestSupport.h"
#include "WalletTestSupport.h"
#include "support/GameHarness.h"

#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "truck/TruckManager.h"

#include <cerrno>
#include <optional>

namespace cf::test {
namespace {

using WalletTest = StorageTest;

// What a start makes of the two copies: the authoritative one wins, nothing saved is lost,
// and only a folder with neither copy gets the starting money.
TEST_F(WalletTest, TheStartReconcilesTheCopies) {
    struct Case {
        const char* name;
        std::optional<float> display;    // none: no money key in the preferences
        const char* savedText;           // the wallet file, nullptr: none
        float expected;                  // both copies after the start
        bool walletFileAfter;            // false: the wallet file stays missing
        bool keptAside;                  // the corrupt file is kept as ".corrupt"
        bool logged;
    };
    // A corrupt wallet file and a lost one end differently. With 500 on display, the corrupt file
    // is set aside and the balance restored to 500, while the lost file gives 0 and is not created
    // again. A corrupt file with no display copy also gives 0, not the starting money, since
    // something had been saved there.
    const Case cases[] = {
        {"fresh install", std::nullopt, nullptr, Wallet::startingMoney, true, false, false},
        {"preferences without money", std::nullopt, "777000", 777000, true, false, false},
        {"copies apart", 500, "777000", 777000, true, false, true},
        {"copies agree", 777, "777", 777, true, false, false},
        {"wallet file corrupt", 500, "{ torn", 500, true, true, true},
        {"both gone but a corrupt wallet", std::nullopt, "nan", 0, true, true, true},
        {"wallet file lost", 500, nullptr, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so what the last one left, such as a ".corrupt" file, must
        // go first.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        {
            PreferenceStore prefs(dir_ / "preferences.json");
            // This flag puts a preferences file in place in each case, so "no display money" means
            // a missing key, not a missing file.
            prefs.setInt(keys::firstEverLogin, 1);
            if (c.display) prefs.setFloat(keys::displayMoney, *c.display);
            ASSERT_TRUE(prefs.save());
        }
        if (c.savedText) writeRaw(dir_ / keys::money, c.savedText);
        // Drops lines logged by the setup, so the check on logging below sees just the start.
        takeLogLines();

        const auto folder = WalletFolder::start(dir_);
        EXPECT_EQ(folder->wallet.display(), c.expected);
        EXPECT_EQ(folder->wallet.balance(), c.expected);
        EXPECT_EQ(std::filesystem::exists(dir_ / keys::money), c.walletFileAfter);
        if (c.keptAside) {
            EXPECT_EQ(contentsOf(dir_ / (std::string(keys::money) + ".corrupt")), c.savedText);
        }
        EXPECT_EQ(!takeLogLines().empty(), c.logged);
        // Starting again must change nothing: a balance restored from 500 has to read as 500
        // again, not be reconciled a second time to another sum.
        EXPECT_EQ(WalletFolder::start(dir_)->wallet.display(), c.expected) << "and the next start agrees";
        EXPECT_TRUE(leftovers(dir_).empty());
    }
}

TEST_F(WalletTest, AChangeThatCannotBeSavedIsRefusedAndUndone) {
    auto folder = WalletFolder::start(dir_);
    Wallet& wallet = folder->wallet;
    // The hook fails each step of each write, whichever file it is for.
    setWriteFaultHook([](WriteStep, const std::filesystem::path&) { return ENOSPC; });
    EXPECT_FALSE(wallet.buy(3, 1000));
    EXPECT_FALSE(wallet.reward(500, 2));
    EXPECT_FALSE(wallet.credit(9000));
    setWriteFaultHook(nullptr);
    const auto restarted = WalletFolder::start(dir_);
    // The running wallet shows that the change was undone in memory; the restarted one shows that
    // none of it reached the disk.
    for (Wallet* w : {&wallet, &restarted->wallet}) {
        EXPECT_EQ(w->display(), Wallet::startingMoney);
        EXPECT_EQ(w->balance(), Wallet::startingMoney);
        EXPECT_FALSE(w->owns(3));
    }
    // A purchase and a reward also record more than money: the first truck flag and the unlocked
    // event. These must be rolled back with it.
    EXPECT_EQ(folder->prefs->getInt(keys::firstTruck), 0);
    EXPECT_EQ(folder->saves->load(keys::eventUnlocked(2)), 0);
    EXPECT_TRUE(leftovers(dir_).empty());
    takeLogLines();
}

// Forgetting the trucks is one change: a write that fails on the second truck's file leaves
// the first one owned too.
TEST_F(WalletTest, ForgettingTrucksIsWholeOrNotAtAll) {
    auto folder = WalletFolder::start(dir_);
    Wallet& wallet = folder->wallet;
    ASSERT_TRUE(wallet.buy(3, 1000));
    ASSERT_TRUE(wallet.buy(5, 1000));
    const std::vector<int> ids{3, 5};
    setWriteFaultHook([](WriteStep, const std::filesystem::path& target) {
        // Only writes whose file name contains truck 5's key fail, so truck 3's own write can go
        // through first and then has to be taken back. Searching within the name also catches a
        // file named after the key with something added.
        return target.filename().string().find(keys::truckOwned(5)) != std::string::npos ? EIO : 0;
    });
    EXPECT_FALSE(wallet.disown(ids));
    setWriteFaultHook(nullptr);
    EXPECT_TRUE(wallet.owns(3) && wallet.owns(5));
    EXPECT_TRUE(WalletFolder::start(dir_)->wallet.owns(3));
    // With writes working again, the same call succeeds, so the failed attempt left nothing that
    // blocks a retry.
    EXPECT_TRUE(wallet.disown(ids));
    EXPECT_FALSE(wallet.owns(3) || wallet.owns(5));
    takeLogLines();
}

TEST_F(WalletTest, AWalletFileThatTurnsCorruptIsNotPaidInto) {
    auto folder = WalletFolder::start(dir_);
    // The file is spoiled while the wallet is running, so the credit itself has to notice; the
    // check at the next start comes too late for it.
    writeRaw(dir_ / keys::money, "garbage");
    EXPECT_FALSE(folder->wallet.credit(100));
    EXPECT_EQ(contentsOf(dir_ / keys::money), "garbage");
    // The refused 100 must not have reached the display copy either, or it would turn up here.
    EXPECT_EQ(WalletFolder::start(dir_)->wallet.balance(), Wallet::startingMoney) << "restored from the display copy";
    takeLogLines();
}

// In the garage: a purchase that cannot be saved shows the notice, hands nothing over, and
// the game goes on; once the disk has room the same control buys the truck.
TEST_F(WalletTest, AFailedPurchaseInTheGarageShowsTheNotice) {
    {
        PreferenceStore prefs(dir_ / "preferences.json");
        // Marks the first run as done, so that the game stays in the garage.
        prefs.setInt(keys::firstEverLogin, 1);
        ASSERT_TRUE(prefs.save());
    }
    GameHarness game(dir_);
    game.step(2);
    GameManager& gm = game.gameManager();
    // The wallet knows a truck by the id on its TruckManager, not by its place in the catalogue,
    // so the id is looked up for the ownership checks.
    const int truckId = gm.catalogue.trucks[static_cast<size_t>(gm.garage.c)]->asset().getComponent<TruckManager>()->id;
    GameObject* notice = game.object("HUD/SaveNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeSelf());

    setWriteFaultHook([](WriteStep, const std::filesystem::path&) { return ENOSPC; });
    gm.garage.selectTruckBTN();
    // The frames run while writes still fail, so the notice has to show and stay up under a
    // lasting fault.
    game.step(3);
    setWriteFaultHook(nullptr);
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_EQ(game.object("HUD/SaveNotice/Message")->getComponent<Text>()->text, "Could not save: the disk is full");
    EXPECT_FALSE(gm.wallet().owns(truckId));
    EXPECT_EQ(gm.wallet().balance(), Wallet::startingMoney);
    EXPECT_EQ(gm.wallet().display(), Wallet::startingMoney);
    // The label on screen is checked apart from the wallet, as it could show a price already taken
    // off.
    EXPECT_EQ(game.object("HUD/Money/Amount")->getComponent<Text>()->text, "150000");
    EXPECT_EQ(game.engine->prefs().getInt(keys::firstTruck), 0);

    // The notice is closed before the retry, so that finding it inactive afterwards proves the
    // second purchase did not raise it again.
    game.object("HUD/SaveNotice/OkBtn")->getComponent<Button>()->click();
    EXPECT_FALSE(notice->activeSelf());
    gm.garage.selectTruckBTN();
    EXPECT_TRUE(gm.wallet().owns(truckId));
    EXPECT_FALSE(notice->activeSelf());
    takeLogLines();
}

// In a run: the results' reward that cannot be saved is not paid, and the run says so.
TEST_F(WalletTest, AFailedRewardInARunShowsTheNotice) {
    {
        PreferenceStore prefs(dir_ / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        ASSERT_TRUE(prefs.save());
    }
    GameHarness game(dir_);
    game.gameManager().flow.playScene(GameManager::gameplayScene);
    ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    // Fetched after the scene change, because the harness looks the manager up in the active
    // scene; a reference taken in the garage would belong to the earlier scene.
    GameManager& gm = game.gameManager();
    setWriteFaultHook([](WriteStep, const std::filesystem::path&) { return EIO; });
    EXPECT_FALSE(gm.payReward(1000, 2));
    setWriteFaultHook(nullptr);
    game.step(3);
    EXPECT_TRUE(game.object("Canvas/SaveNotice")->activeSelf());
    EXPECT_EQ(gm.wallet().balance(), Wallet::startingMoney);
    EXPECT_EQ(gm.wallet().display(), Wallet::startingMoney);
    EXPECT_NE(game.engine->saves().load(keys::eventUnlocked(2)), 1.0f);
    // The same reward is paid once writes work. The balance must rise by 1000, not 2000, so the
    // failed attempt was not kept for later.
    EXPECT_TRUE(gm.payReward(1000, 2));
    EXPECT_EQ(gm.wallet().balance(), Wallet::startingMoney + 1000);
    takeLogLines();
}

} // namespace
} // namespace cf::test
