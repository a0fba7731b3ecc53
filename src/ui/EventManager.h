#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace cf {

class Assets;
class PanelAnimator;
class Random;
class Text;

// One event of the career catalogue.
struct EventPreset {
    std::string name{}; // shown in the garage
    int length = 0;     // draws; each adds one run per enabled mode
    bool freestyle = false, race = false;
    std::vector<int> stadiums{}; // the pool the draws pick from; 1, the procedural stadium, is never used up
    float price = 0;             // prize base, paid by rank
    int unlocksEventAtIndex = 0; // the event that winning this one opens
};

// The catalogue from its data file; a file that is not a list of well-formed events, or whose
// pools name a stadium past the garage's `stadiumCount`, is an AssetError naming the file and
// the event.
std::vector<EventPreset> loadEventCatalogue(Assets& assets, const std::string& path, int stadiumCount);

// The runs of one event in order, stadium and game mode side by side.
struct EventRuns {
    std::vector<int> stadiums, gameModes;
};
EventRuns drawEventRuns(const EventPreset& preset, Random& random);

// What the career panel says of an event beside its name and prize: "2 ROUNDS: FREESTYLE + RACE".
std::string eventSummary(const EventPreset& preset);

// Career events: a series of runs with points and a prize. Everything about the event in
// progress lives in the preference store, so it survives scene changes and restarts.
class EventManager : public Component {
public:
    static constexpr int alwaysOpenEvent = 3;

    int selectedEvent = 0; // index in eventPresets
    int nextIndex = 0;     // runs of the event already started, the one being driven included
    std::vector<EventPreset> eventPresets;
    std::vector<ObjectRef> eventBTNS; // one selection button per event, same index
    std::vector<int> eventStadiums, eventGameModes; // one entry per run of the event in progress
    ObjectRef eventReminder, startBTN;
    Ref<Text> eventName, eventPrice, eventSummaryText;
    Ref<PanelAnimator> sidePanel;
    vec4 selectedColor{0.18f, 0.7f, 0.27f, 1}, selectedOutline{1}; // the chosen event's button
    vec4 lockedCaptionColor{0.45f, 0.47f, 0.5f, 1}; // a locked event's name, dimmed on its black button
    bool panelCarrerAnimationPLayed = false;
    bool canTQuitAndReset = false; // the overall table was shown: quitting keeps the progress

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void awake() override;

    void checkUnlocks();
    void loadEvent();
    void setEvent(int i);
    void createEvent();
    void deleteEvent();
    void saveEvent();
    // Starts the event's next run, or returns to the garage after its last one.
    void continueEvent();
    // Leaving a run: it is driven again next time unless its points were already counted.
    void quitEvent();

    bool eventInProgress() const;

private:
    const EventPreset* selectedPreset() const;
    void loadCatalogue();
    void showEventNames();
    void highlightSelectedEvent();
    void playScene(int buildIndex) const;

    bool quitRewound_ = false; // a second quit of the same run must not rewind another
    std::string catalogueFile_;
    std::vector<vec4> buttonColors_; // each button's colour while not chosen: its own, or locked black
};

} // namespace cf
