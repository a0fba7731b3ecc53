/*
 * Fades a sound tree out from the levels it had at the stop. start records each source's volume
 * and pitch, and advance scales those recorded values, never the current ones, so the fade does
 * not compound from call to call.
 */
#include "truck/EngineWindDown.h"

#include "engine/components/AudioSourceComponent.h"

#include <algorithm>

namespace cf {

void EngineWindDown::start(const GameObject& sound) {
    voices_.clear();
    elapsed_ = 0;
    const auto take = [this](const GameObject& o, const auto& self) -> void {
        for (AudioSourceComponent* source : o.getComponents<AudioSourceComponent>())
            voices_.push_back({source, source->volume, source->pitch});
        for (const Transform* child : o.transform().children()) self(child->gameObject(), self);
    };
    take(sound, take);
}

bool EngineWindDown::advance(float dt) {
    elapsed_ += dt;
    // A length of 0 ends the fade on the first call and avoids the division.
    const float progress = seconds > 0 ? std::min(elapsed_ / seconds, 1.0f) : 1.0f;
    for (const Voice& v : voices_)
        if (AudioSourceComponent* source = v.source.get()) {
            source->setVolume(v.volume * volumeAt(progress));
            source->setPitch(v.pitch * pitchAt(progress));
        }
    if (progress < 1) return true;
    voices_.clear();
    return false;
}

float EngineWindDown::volumeAt(float progress) {
    return 1 - std::clamp(progress, 0.0f, 1.0f);
}

float EngineWindDown::pitchAt(float progress) const {
    const float left = 1 - std::clamp(progress, 0.0f, 1.0f);
    // Squaring makes the drop steepest at first: with lastPitch 0.4, halfway gives 0.4 + 0.6 *
    // 0.25 = 0.55.
    return lastPitch + (1 - lastPitch) * left * left;
}

} // namespace cf
