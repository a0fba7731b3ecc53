#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>

namespace cf {

// A sound on an object: a synthesised clip by name, following the object's position.
class AudioSourceComponent : public Component {
public:
    std::string clipName;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;
    float pitch = 1;
    bool spatial = true;
    float minDistance = 5, maxDistance = 200; // metres

    void configure(const Fields& f) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    AudioSource* source() { return source_.get(); }
    void play();
    void stop();
    void setVolume(float v);
    void setPitch(float p);

private:
    std::unique_ptr<AudioSource> source_;
};

} // namespace cf
