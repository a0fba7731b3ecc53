#include "StorageTestSupport.h"
#include "WalletTestSupport.h"

#include <random>

namespace cf::test {
namespace {

using WalletKill = StorageTest;

constexpr float rewardAmount = 10, truckPrice = 7;

// Turn j: a reward, then truck j bought. Tells the parent through `ready` once the first turn
// is on disk, so that every kill lands among the wallet's writes.
[[noreturn]] void trade(const std::filesystem::path& dir, int ready) {
    WalletFolder folder(dir);
    for (int j = 0; j < 1000000; ++j) {
        if (!folder.wallet.reward(rewardAmount, -1) || !folder.wallet.buy(j, truckPrice)) ::_exit(3);
        if (j == 0) signalUnderWay(ready);
    }
    ::_exit(0);
}

// Killed at seeded random moments, a child that pays rewards and buys trucks leaves, after
// the next start, copies that agree, no truck unpaid, no money made or lost, and no stray file.
TEST_F(WalletKill, KillsAtAnyMomentLeaveAConsistentWallet) {
    std::minstd_rand delays(20261224);
    constexpr int rounds = 300;
    int killedMidChange = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        WalletFolder::start(dir_); // a fresh install: the starting money
        const KilledChild killed = killMidWork([this](int ready) { trade(dir_, ready); },
                                               static_cast<useconds_t>(delays() % 4000));
        ASSERT_TRUE(killed.forked);
        ASSERT_TRUE(killed.started);
        ASSERT_TRUE(WIFSIGNALED(killed.status)) << "the child stopped by itself with " << WEXITSTATUS(killed.status);
        killedMidChange += !leftovers(dir_).empty();

        const auto after = WalletFolder::start(dir_);
        EXPECT_TRUE(leftovers(dir_).empty());
        const Wallet& w = after->wallet;
        EXPECT_EQ(w.display(), w.balance());
        int bought = 0;
        while (w.owns(bought)) ++bought;
        EXPECT_FALSE(w.owns(bought + 1)) << "trucks are bought in turn";
        // Rewards come first in a turn: one more reward than trucks, or as many.
        const float withoutLastReward = Wallet::startingMoney + bought * (rewardAmount - truckPrice);
        EXPECT_TRUE(w.balance() == withoutLastReward || w.balance() == withoutLastReward + rewardAmount)
            << w.balance() << " after " << bought << " trucks";
        EXPECT_EQ(after->prefs->getInt(keys::firstTruck), bought > 0 ? 1 : 0);
    }
    // Else the kills all fell between changes and tested little.
    EXPECT_GT(killedMidChange, rounds / 10);
    std::printf("kills: %d, %d of them in the middle of a change\n", rounds, killedMidChange);
    takeLogLines();
}

} // namespace
} // namespace cf::test
