#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace cf {

class Slider;

// Records a run and plays it back; the slider scrubs through the recording.
class ActionReplay : public Component {
public:
    Ref<Slider> timeSlider;
    bool shouldRecord = false;
    bool isInReplayMode = false; // playing back: the recording drives the truck

    // Playback controls; recording and playback come with the replay screen.
    void replaySlider(float /*position*/) {}
    void playAtSpeed(float /*speed*/) {}
    void enterReplayMode() {}
    void exitReplayMode() {}
};

} // namespace cf
