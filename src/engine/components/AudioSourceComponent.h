#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cf {

// A sound on an object: a synthesised clip by name, following the object's position.
class AudioSourceComponent : public Component {
public:
    // Finds a clip by name (nullptr, logged, for an unknown one).
    using ClipLookup = std::function<ClipPtr(std::string_view)>;
    AudioSourceComponent(AudioSystem& audio, ClipLookup clips) : audio_(audio), clips_(std::move(clips)) {}

    std::string clipName;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;
    // A fixed level under the volume: a source that sounds over others leaves them headroom.
    float trimDecibels = 0;
    float pitch = 1;
    bool mute = false; // keeps playing, unheard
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
    void setMute(bool m);

private:
    AudioSystem& audio_;
    ClipLookup clips_;
    std::unique_ptr<AudioSource> source_;
};

} // namespace cf
