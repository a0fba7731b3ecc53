#pragma once
#include "engine/core/Component.h"

#include <vector>

namespace cf {

// One event of the career catalogue.
struct EventPreset {
    float price = 0;             // prize base, paid by rank
    int unlocksEventAtIndex = 0; // the event that winning this one opens
};

// Career events: a series of runs with points and a prize.
class EventManager : public Component {
public:
    int selectedEvent = 0; // index in eventPresets
    int nextIndex = 0;     // runs of the event already started, the one being driven included
    std::vector<EventPreset> eventPresets;
    std::vector<int> eventStadiums, eventGameModes; // one entry per run of the event in progress
    bool canTQuitAndReset = false; // the overall table was shown: quitting keeps the progress

    // Starts the event's next run, or returns to the garage after its last one.
    void continueEvent() {}
};

} // namespace cf
