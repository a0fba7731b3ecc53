/*
 * Turns a run's scores into a ranked table, event points and cash. drawOpponents fills the
 * opponent lists; rank merges them with the player's entry, sorts, and sets playerPosition, which
 * cashReward reads, so the reward must come after the ranking. For event points, createPoints
 * replaces the run's scores with points and copies them to the overall lists, and addNewPoints
 * turns those into saved totals. A further rank with shouldBePointsTable set then orders the
 * totals. Scores, names and ids are parallel lists joined only by index.
 */
#include "ui/ResultsModel.h"

#include "common/Keys.h"
#include "engine/core/Log.h"
#include "engine/random/Random.h"
#include "engine/storage/PreferenceStore.h"
#include "ui/EventManager.h"

#include <cmath>
#include <utility>

namespace cf {
namespace {

// The table's exchange sort: for each slot i, every later entry j with `before(j, i)` swaps
// into it. Two equal scores never swap with each other, but the sort is not stable: an entry
// can pass one it tied with while a third moves through. Ranks depend on exactly this order.
template <class Before, class Swap> void exchangeSort(size_t n, Before before, Swap swap) {
    // With the scores 2a, 2b, 1 ascending, the 1 swaps with 2a and leaves 1, 2b, 2a: the tied pair
    // has changed places without being compared as out of order.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (before(j, i)) swap(i, j);
}

// The comparison is strict both ways, so a tie answers false and exchangeSort leaves the pair
// alone.
bool sortsBefore(float a, float b, bool ascending) { return ascending ? a < b : a > b; }

} // namespace

void ResultsModel::drawOpponents(const std::vector<TruckListing>& trucks, int playerId, OpponentScores kind,
                                 int blocksInRun, Random& random) {
    // Leaves before the first draw, so a run without opponent scores does not advance the random
    // sequence. Otherwise results are appended to the lists, never cleared here.
    if (kind == OpponentScores::None) return;
    // A truck's place in the catalogue spreads the race times.
    for (size_t i = 0; i < trucks.size(); ++i) {
        const TruckListing& truck = trucks[i];
        // The player's truck is skipped but still uses up its index, so the time ranges of the
        // trucks after it do not shift.
        if (truck.id == playerId) continue;
        float score = 0;
        // For race times the upper bound grows with the index: with bestTime 15, the truck at
        // index 0 draws between 15 and 16 and the one at index 4 between 15 and 20.
        if (kind == OpponentScores::TrickPoints) score = static_cast<float>(random.randomInt(500, 1200));
        else if (kind == OpponentScores::RaceTimes) score = random.randomFloat(bestTime, bestTime + static_cast<float>(i) + 1);
        else score = static_cast<float>(random.randomInt(0, blocksInRun));
        opponentScores.push_back(score);
        opponentNames.push_back(truck.name);
        opponentIDs.push_back(truck.id);
    }
}

void ResultsModel::rank(const HighscoreEntry* player, const std::string& playerName) {
    highscoreEntryList.clear();
    const auto& scores = shouldBePointsTable ? overallScores : opponentScores;
    const auto& names = shouldBePointsTable ? overallNames : opponentNames;
    // A score without a name still gets a row, with an empty name.
    for (size_t i = 0; i < scores.size(); ++i) highscoreEntryList.push_back({scores[i], i < names.size() ? names[i] : ""});
    // The overall lists already hold the player, because createPoints appended them; adding the
    // entry here too would show the player twice.
    if (!shouldBePointsTable && player) highscoreEntryList.push_back(*player);

    const bool ascending = orderType == 0;
    exchangeSort(
        highscoreEntryList.size(),
        [&](size_t j, size_t i) { return sortsBefore(highscoreEntryList[j].score, highscoreEntryList[i].score, ascending); },
        [&](size_t i, size_t j) { std::swap(highscoreEntryList[i], highscoreEntryList[j]); });
    // Without a name, or when no row matches it, playerPosition keeps the value of an earlier
    // ranking.
    if (playerName.empty()) return;
    for (size_t k = 0; k < highscoreEntryList.size(); ++k)
        if (highscoreEntryList[k].name == playerName) playerPosition = static_cast<int>(k) + 1;
}

void ResultsModel::createPoints(const std::string& playerName, int playerId) {
    // drawOpponents left the player out, so they join the lists here, before the sort that decides
    // the points.
    opponentScores.push_back(playerScore);
    opponentNames.push_back(playerName);
    opponentIDs.push_back(playerId);
    // The score list sets the length. Shorter name and id lists are padded with empty names and
    // the id -1, so the swaps below stay in bounds.
    const size_t n = opponentScores.size();
    if (opponentNames.size() != n || opponentIDs.size() != n) {
        Log::error("results: opponent scores, names and ids differ in length; the points table evens them out");
        opponentNames.resize(n);
        opponentIDs.resize(n, -1);
    }
    // Worst first, by the run's own order.
    const bool ascending = orderType == 1;
    exchangeSort(
        n, [&](size_t j, size_t i) { return sortsBefore(opponentScores[j], opponentScores[i], ascending); },
        [&](size_t i, size_t j) {
            // All three lists swap together; otherwise points would go to another truck's name and
            // id.
            std::swap(opponentScores[i], opponentScores[j]);
            std::swap(opponentNames[i], opponentNames[j]);
            std::swap(opponentIDs[i], opponentIDs[j]);
        });
    // The slot alone now decides the value: four trucks get 5, 10, 15 and 20, the winner 20. This
    // overwrites the run's own results, so a table of those has to be ranked before this call.
    for (size_t i = 0; i < n; ++i) opponentScores[i] = 5.0f * static_cast<float>(i + 1);
    overallScores = opponentScores;
    overallNames = opponentNames;
    overallIDs = opponentIDs;
}

// overallScores goes in as the round's points and comes out as totals, so this may run only once
// per round. A saved 40 and a round of 15 give 55; a second call would add that 55 again and store
// 110.
void ResultsModel::addNewPoints(PreferenceStore& prefs, const std::vector<TruckListing>& trucks) {
    for (size_t i = 0; i < overallIDs.size() && i < overallScores.size(); ++i) {
        const int id = overallIDs[i];
        const std::string key = keys::eventPointsForTruck(id);
        const float total = prefs.getFloat(key) + overallScores[i];
        prefs.setFloat(key, total);
        overallScores[i] = total;
        // The row takes the catalogue's name for its id; an id that is not in the catalogue keeps
        // the name it had.
        for (const TruckListing& t : trucks)
            if (t.id == id && i < overallNames.size()) {
                overallNames[i] = t.name;
                break;
            }
    }
}

float ResultsModel::rankReward(int position, bool race) {
    constexpr float raceTop[] = {1000, 500, 100}, otherTop[] = {10000, 5000, 1000};
    // Position 2 pays 500 in a race and 5000 elsewhere. The range check also guards the array
    // index: position 0, meaning not ranked yet, gets the same sum as fourth place and below.
    if (position >= 1 && position <= 3) return (race ? raceTop : otherTop)[position - 1];
    return race ? 50 : 500;
}

// A price of 6000 pays 6000, 3000, 1000 and then 600 for every other position, 0 included.
float ResultsModel::eventPrize(int position, float price) {
    switch (position) {
    case 1: return price;
    case 2: return price * 0.5f;
    case 3: return price / 6;
    default: return price / 10;
    }
}

// Collected credits take precedence even when an event is passed, and an event takes precedence
// over the rank tables. Second place at a price of 1001 comes to 500.5, which is returned as 500.
float ResultsModel::cashReward(Reward kind, const EventPreset* event) const {
    float amount = 0;
    if (kind == Reward::CollectedCredits) amount = collectedCredits;
    else if (event) amount = eventPrize(playerPosition, event->price);
    else amount = rankReward(playerPosition, kind == Reward::RaceRank);
    // Halves to the even neighbour: the default floating-point rounding, which nothing changes.
    return std::nearbyint(amount);
}

} // namespace cf
