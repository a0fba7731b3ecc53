/*
 * Holds the sound's settings as plain fields and applies them to an audio source that awake
 * creates. Before awake the setters only record their value, and awake then applies it. After
 * awake they change both the field and the source, while a direct write to a field such as loop
 * stays unheard. Late updates move a spatial source with its object.
 */
#include "engine/components/AudioSourceComponent.h"

#include "engine/audio/Decibels.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace cf {

void AudioSourceComponent::configure(const Fields& f) {
    clipName = f.getString("clip", clipName);
    loop = f.getBool("loop", loop);
    playOnAwake = f.getBool("playOnAwake", playOnAwake);
    volume = f.getFloat("volume", volume);
    trimDecibels = f.getFloat("trimDecibels", trimDecibels);
    pitch = f.getFloat("pitch", pitch);
    spatial = f.getBool("spatial", spatial);
    minDistance = f.getFloat("minDistance", minDistance);
    maxDistance = f.getFloat("maxDistance", maxDistance);
}

void AudioSourceComponent::awake() {
    source_ = std::make_unique<AudioSource>(audio_);
    if (!clipName.empty()) source_->setClip(clips_(clipName));
    source_->setLoop(loop);
    setVolume(volume);
    source_->setPitch(pitch);
    source_->setMute(mute);
    source_->setSpatial(spatial);
    source_->setDistanceRange(minDistance, maxDistance);
    source_->setPosition(transform().position());
}

// Acts on every enabling, so with playOnAwake set a source switched off and on again is played
// again.
void AudioSourceComponent::onEnable() {
    if (playOnAwake) play();
}

void AudioSourceComponent::onDisable() {
    if (source_) source_->stop();
}

void AudioSourceComponent::lateUpdate() {
    if (source_ && spatial) source_->setPosition(transform().position());
}

void AudioSourceComponent::play() {
    if (source_) source_->play();
}

void AudioSourceComponent::stop() {
    if (source_) source_->stop();
}

// The field keeps the untrimmed volume, so repeated calls never apply the trim twice. At a trim of
// 0 dB the gain is 1 and v passes unchanged.
void AudioSourceComponent::setVolume(float v) {
    volume = v;
    if (source_) source_->setVolume(v * decibelsToGain(trimDecibels));
}

void AudioSourceComponent::setPitch(float p) {
    pitch = p;
    if (source_) source_->setPitch(p);
}

void AudioSourceComponent::setMute(bool m) {
    mute = m;
    if (source_) source_->setMute(m);
}

} // namespace cf
