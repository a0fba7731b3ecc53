/*
 * Plays one clip on an AL source, or keeps time for it by the system's clock when source_ is 0.
 * Setters store their value in a field and then pass it to the device, so the getters answer alike
 * in both cases. The silent position is anchorElapsed_ plus the clock time since anchorClock_
 * times the pitch. A change of pitch or loop flag has to settle that sum first through
 * rebaseSilentClock(), or the time already played would be counted by the new values.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AlUtil.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Efx.h"
#include "engine/core/Log.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

AudioSource::AudioSource(AudioSystem& system) : system_(system) {
    // Counted before the early returns, because the destructor takes one off for a silent voice
    // too.
    ++system_.liveSources_;
    if (system_.silent()) {
        return;
    }
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        source_ = 0;
        Log::warning("audio: the device has no free voice; this source runs silent");
        return;
    }
    if (system_.hasReverb()) {
        alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(system_.reverbSlot_), 0,
                   AL_FILTER_NULL);
    }
    applyGain();
    applySpatial();
    alCheck("creating a source");
}

AudioSource::~AudioSource() {
    if (source_ != 0) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alCheck("deleting a source");
    }
    --system_.liveSources_;
}

void AudioSource::setClip(ClipPtr clip) {
    // AL refuses a new buffer on a source that is playing or paused, so stop() comes first. clip_
    // shares ownership of the clip, which keeps releaseUnusedBuffers() from deleting the attached
    // buffer. A null clip gets buffer 0 from bufferFor(), which detaches the old one.
    stop();
    clip_ = std::move(clip);
    if (source_ != 0) {
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(system_.bufferFor(clip_)));
        alCheck("setting a clip");
    }
}

void AudioSource::setLoop(bool loop) {
    // Settled under the old flag: a 3 second clip looped for 7 seconds is at 1 and goes on from
    // there when the loop is turned off; 7 would count as finished.
    rebaseSilentClock();
    loop_ = loop;
    if (source_ != 0) {
        alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void AudioSource::setVolume(float volume) {
    if (std::isnan(volume)) {
        Log::warning("audio: setVolume() needs 0..1, got NaN; ignored");
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applyGain();
}

void AudioSource::setPitch(float pitch) {
    if (!(pitch > 0) || !std::isfinite(pitch)) {
        Log::warning("audio: setPitch() needs a rate > 0, got " + std::to_string(pitch) +
                     "; ignored");
        return;
    }
    // Two seconds at pitch 1 are stored before pitch_ changes, so one more at pitch 2 gives 2 + 1
    // * 2 = 4.
    rebaseSilentClock();
    pitch_ = pitch;
    if (source_ != 0) {
        alSourcef(source_, AL_PITCH, pitch);
    }
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    applyGain();
}

void AudioSource::applyGain() {
    if (source_ != 0) {
        alSourcef(source_, AL_GAIN, mute_ ? 0.0f : volume_);
    }
}

void AudioSource::setSpatial(bool spatial) {
    spatial_ = spatial;
    applySpatial();
}

void AudioSource::setPosition(const glm::vec3& position) {
    if (!finite(position)) {
        Log::warning("audio: setPosition() got a non-finite position; ignored");
        return;
    }
    position_ = position;
    applySpatial();
}

void AudioSource::setDistanceRange(float minDistance, float maxDistance) {
    // The negated test also catches a NaN minimum. A range of 5 to 2 becomes 5 to 5 below.
    if (!(minDistance > 0) || std::isnan(maxDistance)) {
        Log::warning("audio: setDistanceRange() needs min > 0 metres; ignored");
        return;
    }
    minDistance_ = minDistance;
    maxDistance_ = std::max(minDistance, maxDistance);
    applySpatial();
}

void AudioSource::setRolloff(Rolloff rolloff) {
    rolloff_ = rolloff;
    applySpatial();
}

void AudioSource::applySpatial() {
    if (source_ == 0) {
        return;
    }
    // 2-D sources ride on the listener: no panning, no fading by distance.
    const glm::vec3 at = spatial_ ? toAl(position_) : glm::vec3(0);
    alSourcei(source_, AL_SOURCE_RELATIVE, spatial_ ? AL_FALSE : AL_TRUE);
    alSource3f(source_, AL_POSITION, at.x, at.y, at.z);
    alSourcef(source_, AL_ROLLOFF_FACTOR, spatial_ ? 1.0f : 0.0f);
    alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
    alSourcef(source_, AL_MAX_DISTANCE, maxDistance_);
    if (system_.perSourceDistanceModel_) {
        alSourcei(source_, AL_DISTANCE_MODEL,
                  rolloff_ == Rolloff::Linear ? AL_LINEAR_DISTANCE_CLAMPED
                                              : AL_INVERSE_DISTANCE_CLAMPED);
    }
    alCheck("placing a source");
}

void AudioSource::play() {
    if (!clip_) {
        Log::warning("audio: play() without a clip; call setClip() first");
        return;
    }
    // A clip that has run out is put back to 0 here and leaves playing_ false, so the test below
    // holds only for a voice still sounding. A paused voice isn't touched and goes on from
    // anchorElapsed_.
    rebaseSilentClock();
    if (playing_) {
        anchorElapsed_ = 0; // playing again restarts, as on the device
    }
    playing_ = true;
    paused_ = false;
    anchorClock_ = system_.clockSeconds();
    if (source_ != 0) {
        alSourcePlay(source_);
        alCheck("playing a source");
    }
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    anchorElapsed_ = 0;
    if (source_ != 0) {
        alSourceStop(source_);
    }
}

void AudioSource::pause() {
    // Stores the position reached before playing_ goes false, as silentElapsed() reads only
    // anchorElapsed_ while paused. A clip that had already ended doesn't become paused.
    rebaseSilentClock();
    if (!playing_) {
        return;
    }
    playing_ = false;
    paused_ = true;
    if (source_ != 0) {
        alSourcePause(source_);
    }
}

// The device is asked because playing_ stays true past the end of a clip until a later call
// settles it. A silent looping clip of zero length doesn't count as playing.
bool AudioSource::isPlaying() const {
    if (source_ != 0) {
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    if (!playing_ || !clip_) {
        return false;
    }
    return loop_ ? clip_->durationSeconds() > 0 : silentElapsed() < clip_->durationSeconds();
}

float AudioSource::time() const {
    if (source_ != 0) {
        ALfloat seconds = 0;
        alGetSourcef(source_, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    const double duration = clip_ ? clip_->durationSeconds() : 0.0;
    if (duration <= 0) {
        return 0;
    }
    const double elapsed = silentElapsed();
    if (loop_) {
        return static_cast<float>(std::fmod(elapsed, duration));
    }
    return elapsed < duration ? static_cast<float>(elapsed) : 0.0f;
}

void AudioSource::setTime(float seconds) {
    const float duration = clip_ ? clip_->durationSeconds() : 0.0f;
    if (std::isnan(seconds)) {
        Log::warning("audio: setTime() got NaN seconds; ignored");
        return;
    }
    anchorElapsed_ = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(duration));
    anchorClock_ = system_.clockSeconds();
    if (source_ != 0) {
        alSourcef(source_, AL_SEC_OFFSET, static_cast<float>(anchorElapsed_));
        alCheck("seeking a source");
    }
}

// Stopped reads as 0 even if setTime() has left a start for the next play() in anchorElapsed_.
double AudioSource::silentElapsed() const {
    if (playing_) {
        return anchorElapsed_ + (system_.clockSeconds() - anchorClock_) * pitch_;
    }
    return paused_ ? anchorElapsed_ : 0.0;
}

void AudioSource::rebaseSilentClock() {
    if (!playing_) {
        return;
    }
    if (!isPlaying()) {
        playing_ = false;
        anchorElapsed_ = 0;
        return;
    }
    // On a silent voice time() works from anchorClock_, so it must run before the clock is moved;
    // it also wraps the position of a looping clip.
    anchorElapsed_ = time();
    anchorClock_ = system_.clockSeconds();
}

} // namespace cf
