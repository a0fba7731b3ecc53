// The results model on its own: no scene, no widgets.
#include "engine/random/Random.h"
#include "ui/EventManager.h"
#include "ui/ResultsModel.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

const std::vector<TruckListing> trucks = {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}};

std::vector<std::string> names(const ResultsModel& m) {
    std::vector<std::string> out;
    for (const HighscoreEntry& e : m.highscoreEntryList) out.push_back(e.name);
    return out;
}

TEST(ResultsModel, DrawsEveryOtherTruckByTheModesMeasure) {
    Random random(7);
    ResultsModel race;
    race.bestTime = 20;
    // Truck 2 is the player's and is left out, so ids 0, 1 and 3 remain.
    race.drawOpponents(trucks, 2, OpponentScores::RaceTimes, 0, random);
    ASSERT_EQ(race.opponentIDs, (std::vector<int>{0, 1, 3}));
    for (size_t k = 0; k < race.opponentScores.size(); ++k) {
        // Ids equal catalogue positions in this list. The spread grows with the position: truck 0
        // draws from 20 to 21, truck 3 from 20 to 24.
        const float catalogueSpread = static_cast<float>(race.opponentIDs[k]) + 1;
        EXPECT_GE(race.opponentScores[k], 20);
        EXPECT_LE(race.opponentScores[k], 20 + catalogueSpread);
    }
    ResultsModel smash;
    // Here 4 is the exclusive upper bound of the scores, which start at 0.
    smash.drawOpponents(trucks, 0, OpponentScores::SmashedBlocks, 4, random);
    for (float s : smash.opponentScores) EXPECT_TRUE(s >= 0 && s < 4) << s;
    ResultsModel derby;
    derby.drawOpponents(trucks, 0, OpponentScores::None, 4, random);
    EXPECT_TRUE(derby.opponentScores.empty());
}

TEST(ResultsModel, RanksWithThePlayerAndFindsTheirPlace) {
    ResultsModel m;
    m.opponentScores = {300, 900, 600};
    m.opponentNames = {"A", "B", "C"};
    m.orderType = 1; // highest first
    const HighscoreEntry player{700, "P"};
    // 700 falls between 900 and 600, second from the top. With the order reversed the same score
    // comes third, after 300 and 600.
    m.rank(&player, "P");
    EXPECT_EQ(names(m), (std::vector<std::string>{"B", "P", "C", "A"}));
    EXPECT_EQ(m.playerPosition, 2);
    m.orderType = 0; // times: lowest first
    m.rank(&player, "P");
    EXPECT_EQ(names(m), (std::vector<std::string>{"A", "C", "P", "B"}));
    EXPECT_EQ(m.playerPosition, 3);
    m.rank(nullptr, "P"); // a mode without a player row keeps the last place known
    EXPECT_EQ(m.playerPosition, 3);
}

TEST(ResultsModel, PaysByRankByEventPrizeOrWhatWasPickedUp) {
    struct Case {
        int position;
        Reward kind;
        bool inEvent;
        float expected;
    };
    const EventPreset preset{.price = 12000, .unlocksEventAtIndex = 3};
    // An event pays the whole price for rank 1, half for 2, a sixth for 3 and a tenth for 4:
    // 12000, 6000, 2000, 1200. Position 0, no place known, pays 500 outside an event.
    const Case cases[] = {
        {1, Reward::Rank, false, 10000}, {3, Reward::Rank, false, 1000}, {0, Reward::Rank, false, 500},
        {2, Reward::RaceRank, false, 500}, {7, Reward::RaceRank, false, 50},
        {1, Reward::Rank, true, 12000}, {2, Reward::Rank, true, 6000}, {3, Reward::Rank, true, 2000},
        {4, Reward::Rank, true, 1200}, {1, Reward::CollectedCredits, false, 332},
    };
    for (const Case& c : cases) {
        ResultsModel m;
        m.playerPosition = c.position;
        m.collectedCredits = 332.5f; // halves go to the even neighbour
        EXPECT_EQ(m.cashReward(c.kind, c.inEvent ? &preset : nullptr), c.expected) << c.position;
    }
}

TEST(ResultsModel, EventPointsGoFiveApartWorstFirst) {
    ResultsModel m;
    m.opponentScores = {40, 10};
    m.opponentNames = {"A", "B"};
    m.opponentIDs = {0, 1};
    m.playerScore = 25;
    m.orderType = 1;
    // Highest first, the ranking would be A 40, P 25, B 10. Points are dealt from the other end,
    // so B gets 5, P 10 and A 15, and the ids move along with the names; 9 is the player's own.
    m.createPoints("P", 9);
    EXPECT_EQ(m.overallNames, (std::vector<std::string>{"B", "P", "A"}));
    EXPECT_EQ(m.overallScores, (std::vector<float>{5, 10, 15}));
    EXPECT_EQ(m.overallIDs, (std::vector<int>{1, 9, 0}));
}

} // namespace
} // namespace cf
