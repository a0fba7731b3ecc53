#pragma once
#include "engine/core/Component.h"

namespace cf {

// Career events: a series of runs with points and a prize.
class EventManager : public Component {
public:
    // Starts the event's next run, or returns to the garage after its last one.
    void continueEvent() {}
};

} // namespace cf
