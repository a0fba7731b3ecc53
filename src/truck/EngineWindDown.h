#pragma once
#include "engine/core/GameObject.h"

#include <vector>

namespace cf {

class AudioSourceComponent;

// An engine that stalls or runs dry dies away instead of falling silent at once: over
// `seconds` every source of its sound falls from where it was to silence, and its pitch to
// `lastPitch` of where it was, fast at first as a dying engine's revs do.
class EngineWindDown {
public:
    float seconds = 0.5f;   // s of real time from the stop to silence
    float lastPitch = 0.4f; // share of its pitch a source has left as it falls silent

    // Takes the sources of `sound` and its children as they sound now.
    void start(const GameObject& sound);
    // Moves on by `dt` s and sets the sources; false once they are silent, which ends it.
    bool advance(float dt);
    void cancel() { voices_.clear(); }
    bool running() const { return !voices_.empty(); }

    // Shares of the volume and of the pitch at the stop, `progress` 0..1 of the way to silence.
    static float volumeAt(float progress);
    float pitchAt(float progress) const;

private:
    struct Voice {
        Ref<AudioSourceComponent> source;
        float volume, pitch; // at the stop
    };
    std::vector<Voice> voices_;
    float elapsed_ = 0; // s since the stop
};

} // namespace cf
