#pragma once
#include "engine/audio/AudioClip.h"

#include <glm/vec3.hpp>

namespace cf {

class AudioSystem;

// How a 3-D source fades between its min and max distance. Logarithmic: gain min/distance,
// held from max on; Linear: 1 at min down to 0 at max.
enum class Rolloff { Logarithmic, Linear };

// One voice: a clip with its playback settings, 2-D (no panning or fade by distance) or
// spatial at a world position. Must not outlive its AudioSystem.
class AudioSource {
public:
    explicit AudioSource(AudioSystem& system);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Stops playback; nullptr detaches the clip.
    void setClip(ClipPtr clip);
    const ClipPtr& clip() const { return clip_; }

    void setLoop(bool loop);
    bool loop() const { return loop_; }
    // 0..1 (clamped).
    void setVolume(float volume);
    float volume() const { return volume_; }
    // Playback rate multiplier, > 0; other values are logged and ignored.
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    void setMute(bool mute);
    bool mute() const { return mute_; }

    // false: 2-D, heard as is wherever it is.
    void setSpatial(bool spatial);
    bool spatial() const { return spatial_; }
    // World metres (x right, y up, z forward).
    void setPosition(const glm::vec3& position);
    glm::vec3 position() const { return position_; }
    // Metres; max is raised to min when given smaller.
    void setDistanceRange(float minDistance, float maxDistance);
    float minDistance() const { return minDistance_; }
    float maxDistance() const { return maxDistance_; }
    void setRolloff(Rolloff rolloff);
    Rolloff rolloff() const { return rolloff_; }

    // From the start, or on from where pause() left it.
    void play();
    void stop();
    void pause();
    // False once a non-looping clip has run its length, when stopped and while paused.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the clip.
    float time() const;
    void setTime(float seconds);

private:
    void applyGain();
    void applySpatial();
    // Seconds into the clip by the silent clock, not wrapped, may exceed the clip's length.
    double silentElapsed() const;
    void rebaseSilentClock();

    AudioSystem& system_;
    unsigned source_ = 0; // 0 when the system is silent or the device ran out of voices
    ClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    bool mute_ = false;
    bool spatial_ = false;
    glm::vec3 position_{0};
    float minDistance_ = 1;
    float maxDistance_ = 500;
    Rolloff rolloff_ = Rolloff::Logarithmic;

    bool playing_ = false;
    bool paused_ = false;
    double anchorClock_ = 0;   // system clock at the last play/pitch change
    double anchorElapsed_ = 0; // clip seconds at that moment
};

} // namespace cf
