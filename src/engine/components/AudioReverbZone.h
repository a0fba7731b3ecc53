#pragma once
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

#include <optional>

namespace cf {

// A sphere of reverberation around its object: full inside minDistance, none beyond
// maxDistance. Switching the component off takes the echo away.
class AudioReverbZone : public Component {
public:
    explicit AudioReverbZone(AudioSystem& audio) : audio_(audio) {}

    ReverbZone zone;

    void configure(const Fields& f) override;
    void awake() override;
    void onEnable() override { setActive(true); }
    void onDisable() override { setActive(false); }
    void lateUpdate() override;
    void onDestroy() override;

private:
    void setActive(bool on);
    AudioSystem& audio_;
    std::optional<ReverbZoneId> id_;
};

} // namespace cf
