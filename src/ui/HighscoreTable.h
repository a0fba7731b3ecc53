#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace cf {

class EventManager;
class RunContract;
class RectLayout;
class Text;

// One row of the results table.
struct HighscoreEntry {
    float score = 0;  // points, seconds, blocks or event points
    std::string name; // the truck's catalogue name
};

// The results screen after a run: the opponents' drawn results beside the player's, ranked
// in a scrolling table; the cash reward; the hill-climb record; in career events the round
// and overall points tables and the prize.
//
// The end of a run sets scoreType and orderType for the mode, then calls
// createOpponentTimes and CreateTable, and then, outside events, rewardPlayer; in events it
// sets tableCounter to 2 and the continue control steps through nexTable.
class HighscoreTable : public Component {
public:
    Ref<RectLayout> contentRect; // scroll content, lengthened past five rows
    ObjectRef entryContainer;    // parent of the rows
    ObjectRef entryTemplate;     // hidden row; its children "posText", "scoreText", "nameText"
    std::vector<HighscoreEntry> highscoreEntryList; // the table being built, ranked once sorted
    std::vector<ObjectRef> highscoreEntryTransformList; // rows on screen, replaced at each build
    std::vector<float> opponentScores; // this run's drawn results
    std::vector<std::string> opponentNames;
    std::vector<int> opponentIDs;
    std::vector<float> overallScores; // event points: of this run, then the totals
    std::vector<std::string> overallNames;
    std::vector<int> overallIDs;
    int scoreType = 0; // 1: whole numbers; otherwise times
    int orderType = 0; // 0: ascending (times); otherwise descending
    Ref<EventManager> events; // the career events beside the run controller
    int playerPosition = 0; // 1-based rank in the last table that held the player; 0 before
    Ref<Text> hcMeters;     // hill-climb distance
    int tableCounter = 0;   // event tables still to show after this one
    float playerScore = 0;
    bool shouldBePointsTable = false; // the next table shows the overall lists
    ObjectRef restartBTN;
    ObjectRef rewardText; // an object with a text: "+" and the reward
    Ref<Text> title;
    float cashReward = 0; // the last reward paid, a whole amount
    Ref<Text> recordText; // hill-climb record

    // Handed over by other parts of the run.
    float bestTime = 15;        // s, the race track's reference time; whoever builds the track sets it
    float collectedCredits = 0; // money the player's truck picked up on the road; set before rewardPlayer

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;

    void createOpponentTimes();
    void CreateTable();
    void CreateHighscoreEntryTransform(const HighscoreEntry& highscoreEntry, Transform& container,
                                       std::vector<ObjectRef>& transformList);
    void checkForRecord();
    void rewardPlayer();
    void nexTable();
    void createPoints();
    void addNewPoints();
    void doubleReward();

private:
    void addPlayerEntry();
    std::string playerTruckName() const;
    EventManager* eventManager() const { return events.get(); }
    RunContract* run() const;
    bool isLastEventRun() const;
    void setTitle(const std::string& text) const;
};

// The score texts of a row. Whole numbers round halves away from zero; times read
// minutes:seconds:hundredths, each at least two digits (75.456 s is "01:15:45").
std::string wholeNumberText(float value);
std::string raceTimeText(float seconds);

} // namespace cf
