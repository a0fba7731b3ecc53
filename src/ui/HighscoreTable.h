#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ui/ResultsModel.h"

#include <optional>
#include <string>
#include <vector>

namespace cf {

class EventManager;
class LoadRewarded;
class RectLayout;
class Text;

// The results screen after a run: the results model's ranked rows in a scrolling table, the
// cash reward, the hill-climb record, and in career events the round and overall points
// tables and the prize.
//
// The end of a run sets the model's scoreType and orderType for the mode, then calls
// createOpponentTimes and CreateTable, and then, outside events, rewardPlayer; in events it
// sets tableCounter to 2 and the continue control steps through nexTable.
class HighscoreTable : public Component {
public:
    ResultsModel results;
    Ref<RectLayout> contentRect; // scroll content, lengthened past five rows
    ObjectRef entryContainer;    // parent of the rows
    ObjectRef entryTemplate;     // hidden row; its children "posText", "scoreText", "nameText"
    std::vector<ObjectRef> highscoreEntryTransformList; // rows on screen, replaced at each build
    Ref<EventManager> events; // the career events beside the run controller
    Ref<Text> hcMeters;       // hill-climb distance
    int tableCounter = 0;     // event tables still to show after this one
    ObjectRef restartBTN;
    ObjectRef rewardText; // an object with a text: "+" and the reward
    ObjectRef doubleRewardBTN;  // offers a sponsor break that pays the reward once more
    Ref<LoadRewarded> adScript; // the scene's sponsor breaks
    Ref<Text> title;
    float cashReward = 0; // the last reward paid, a whole amount
    Ref<Text> recordText; // hill-climb record
    ObjectRef tableHeader; // the columns' names, hidden while the table has no rows
    Ref<Text> modeText;    // the mode's name, in place of a table without rows or distance
    vec4 playerRowBackground{0.36f, 0.1f, 0.14f, 0.97f}; // RGBA 0..1 behind the player's row
    int rowsAbovePlayer = 2; // rows left above the player's when the table scrolls to it

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;

    void createOpponentTimes();
    void CreateTable();
    void CreateHighscoreEntryTransform(const HighscoreEntry& highscoreEntry, Transform& container,
                                       std::vector<ObjectRef>& transformList);
    void checkForRecord();
    // A run without a ranking (hill climb, the derby, the city) has no columns to head; a panel
    // that shows no distance either names the mode instead of standing empty.
    void showColumnsOrMode();
    void rewardPlayer();
    void nexTable();
    void createPoints();
    void addNewPoints();
    // Outside events, a reward above 0 may be doubled once: a sponsor break pays it again.
    void doubleReward();
    // The reward was paid again: the offer hides and the text shows the sum.
    void showDoubledReward(float total);

private:
    // The player's result of the run, or null where the mode has none to rank (hill climb
    // shows a distance and its record instead).
    std::optional<HighscoreEntry> playerEntry();
    std::string playerTruckName() const;
    bool isLastEventRun() const;
    void setTitle(const std::string& text) const;
    void setRewardText(float amount) const;
    RunContract* run() const;
    // Scrolls the table so that the player's row is on screen, `rowsAbovePlayer` below the top.
    void scrollToPlayer();
};

// The score texts of a row. Whole numbers round halves away from zero; times read
// minutes:seconds:hundredths, each at least two digits (75.456 s is "01:15:45").
std::string wholeNumberText(float value);
std::string raceTimeText(float seconds);

} // namespace cf
