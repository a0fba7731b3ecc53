#pragma once
#include "common/ModeSettings.h"
#include "common/RunContract.h"

#include <string>
#include <vector>

namespace cf {

class PreferenceStore;
class Random;
struct EventPreset;

// One row of a results table.
struct HighscoreEntry {
    float score = 0;  // points, seconds, blocks or event points
    std::string name; // the truck's catalogue name
};

// The results of a run as numbers: the other trucks' drawn results beside the player's, the
// ranking, the cash reward, and in career events the round and overall points. The results
// table shows it; nothing here draws or pays.
class ResultsModel {
public:
    std::vector<HighscoreEntry> highscoreEntryList; // the table last ranked, best first
    std::vector<float> opponentScores; // this run's drawn results
    std::vector<std::string> opponentNames;
    std::vector<int> opponentIDs;
    std::vector<float> overallScores; // event points: of this run, then the totals
    std::vector<std::string> overallNames;
    std::vector<int> overallIDs;
    int scoreType = 0; // 1: whole numbers; otherwise times
    int orderType = 0; // 0: ascending (times); otherwise descending
    float playerScore = 0;
    int playerPosition = 0; // 1-based rank in the last table that held the player; 0 before
    bool shouldBePointsTable = false; // the next table ranks the overall lists
    float bestTime = 15;        // s, the race track's reference time; whoever builds the track sets it
    float collectedCredits = 0; // money the player's truck picked up on the road

    // The other catalogue trucks' results for this run, drawn by `kind`.
    void drawOpponents(const std::vector<TruckListing>& trucks, int playerId, OpponentScores kind,
                       int blocksInRun, Random& random);
    // Ranks the run's results with the player's entry (when it has one), or the overall
    // points; the player's position follows the row named `playerName`.
    void rank(const HighscoreEntry* player, const std::string& playerName);
    // The round's event points: 5 for the last, 5 more for each place above it.
    void createPoints(const std::string& playerName, int playerId);
    // Adds the round's points to each truck's saved total.
    void addNewPoints(PreferenceStore& prefs, const std::vector<TruckListing>& trucks);

    // Cash outside events, by rank; a race pays a tenth of the other modes.
    static float rankReward(int position, bool race);
    // An event's prize, by rank.
    static float eventPrize(int position, float price);
    // The whole cash reward of this result: by rank, by the event's prize (when `event` is
    // set), or the money picked up.
    float cashReward(Reward kind, const EventPreset* event) const;
};

} // namespace cf
