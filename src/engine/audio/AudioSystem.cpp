/*
 * Holds the AL device and context, the listener, the device's copies of clips, a pool of one-shot
 * voices and the reverb zones. Without a device the same calls run silent, with clips timed by
 * clockSeconds_, which update() moves on. Sources ask bufferFor() for a clip's buffer; buffers_
 * remembers it by clip id without owning the clip, and update() deletes it once the clip is gone.
 * Zone changes take effect at the next update(), which picks one zone by the listener's position.
 * Sources must be destroyed before the system.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AlUtil.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Decibels.h"
#include "engine/audio/Efx.h"
#include "engine/core/Log.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

constexpr float kMaxMainVolumeDecibels = 20.0f;

// AL has one current context per process, so only one system may hold the device.
AudioSystem* deviceOwner = nullptr;

ALCdevice* asDevice(void* device) { return static_cast<ALCdevice*>(device); }
ALCcontext* asContext(void* context) { return static_cast<ALCcontext*>(context); }

} // namespace

// Each early return leaves the system silent but usable. deviceOwner is set only after the device
// has opened, so a failed try doesn't block a later system.
AudioSystem::AudioSystem(Mode mode) {
    if (mode == Mode::Silent) {
        Log::info("audio: headless mode, running silent");
        return;
    }
    if (deviceOwner != nullptr) {
        Log::warning("audio: another AudioSystem holds the sound device; destroy it before "
                     "making a new one (this one runs silent)");
        return;
    }
    if (!openDevice()) {
        Log::warning("audio: no sound device, running silent");
        return;
    }
    deviceOwner = this;
    Log::info(std::string("audio: device '") +
              alcGetString(asDevice(device_), ALC_DEVICE_SPECIFIER) + "'" +
              (hasReverb() ? ", reverb zones on" : ", no effects: reverb zones inaudible"));
}

AudioSystem::~AudioSystem() {
    // The pooled voices are counted in liveSources_ too, so they go first; what is left in the
    // count belongs to others. They also need the context, which closeDevice() takes away.
    oneShots_.clear();
    if (liveSources_ != 0) {
        Log::error("audio: AudioSystem destroyed with " + std::to_string(liveSources_) +
                   " AudioSources alive; destroy the sources first");
    }
    if (device_ != nullptr) {
        closeDevice();
    }
}

// device_ and context_ are filled in only when both steps have worked, so a failure leaves them as
// they were. openReverb() reads device_ and therefore comes after.
bool AudioSystem::openDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        return false;
    }
    // Several loud sounds at once (four wheels landing together) would clip; the limiter
    // turns the mix down instead. Asked for, so that a player's OpenAL config cannot drop it.
    // Sources feed the one reverb slot alone: every further send would cost each of the
    // device's voices its mixing state.
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, ALC_MAX_AUXILIARY_SENDS, 1, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return false;
    }
    device_ = device;
    context_ = context;
    alGetError();
    perSourceDistanceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model") == AL_TRUE;
    if (perSourceDistanceModel_) {
        alEnable(AL_SOURCE_DISTANCE_MODEL);
    }
    // Serves the sources when the device can't set a model per source; their rolloff_ then has no
    // effect.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alCheck("opening the device");
    openReverb();
    applyListener();
    return true;
}

void AudioSystem::openReverb() {
    efx_ = Efx::load(asDevice(device_));
    if (!efx_) {
        return;
    }
    alGetError();
    efx_->genSlots(1, &reverbSlot_);
    efx_->genEffects(1, &reverbEffect_);
    if (alGetError() != AL_NO_ERROR) {
        Log::warning("audio: the device refused an effect slot; reverb zones inaudible");
        efx_.reset();
        reverbSlot_ = 0;
        reverbEffect_ = 0;
        return;
    }
    // Silent until updateReverb() finds a zone that reaches the listener.
    efx_->slotf(reverbSlot_, AL_EFFECTSLOT_GAIN, 0.0f);
}

// AL won't delete a buffer still attached to a source, so the sources must be gone by now. Buffers
// and effects go before the context they belong to. Clearing deviceOwner lets a later AudioSystem
// open the device.
void AudioSystem::closeDevice() {
    for (const auto& [id, entry] : buffers_) {
        alDeleteBuffers(1, &entry.buffer);
    }
    buffers_.clear();
    if (efx_) {
        efx_->deleteSlots(1, &reverbSlot_);
        efx_->deleteEffects(1, &reverbEffect_);
        reverbSlot_ = 0;
        reverbEffect_ = 0;
    }
    alCheck("closing the device");
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(asContext(context_));
    alcCloseDevice(asDevice(device_));
    context_ = nullptr;
    device_ = nullptr;
    deviceOwner = nullptr;
}

void AudioSystem::update(float dtSeconds) {
    // Also true for NaN, which would spoil clockSeconds_ for good.
    if (!(dtSeconds >= 0)) {
        Log::warning("audio: update() needs a frame time >= 0 seconds; frame ignored");
        return;
    }
    // The clock moves first, since silent voices end by it. One-shots then drop their finished
    // clips, so that a buffer whose last owner was such a voice is freed in this same update.
    clockSeconds_ += dtSeconds;
    reclaimOneShots();
    releaseUnusedBuffers();
    updateReverb();
}

void AudioSystem::setListener(const glm::vec3& position, const glm::vec3& forward,
                              const glm::vec3& up) {
    listenerPosition_ = position;
    listenerForward_ = forward;
    listenerUp_ = up;
    applyListener();
}

void AudioSystem::applyListener() {
    if (silent()) {
        return;
    }
    const glm::vec3 position = toAl(listenerPosition_);
    const glm::vec3 at = toAl(listenerForward_);
    const glm::vec3 up = toAl(listenerUp_);
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, masterGain());
    alCheck("setting the listener");
}

bool AudioSystem::setMixerParameter(std::string_view name, float value) {
    if (name != kMainVolume) {
        Log::warning("audio: unknown mixer parameter '" + std::string(name) +
                     "'; the mixer exposes MainVolume");
        return false;
    }
    if (std::isnan(value)) {
        Log::warning("audio: MainVolume needs a level in dB, got NaN; ignored");
        return false;
    }
    // Infinite levels end at the limits, and 35 becomes 20. NaN is turned away above because
    // clamp() would let it through.
    mainVolumeDecibels_ = std::clamp(value, kSilentDecibels, kMaxMainVolumeDecibels);
    applyListener();
    return true;
}

std::optional<float> AudioSystem::getMixerParameter(std::string_view name) const {
    if (name != kMainVolume) {
        return std::nullopt;
    }
    return mainVolumeDecibels_;
}

float AudioSystem::masterGain() const { return decibelsToGain(mainVolumeDecibels_); }

void AudioSystem::playClipAtPoint(const ClipPtr& clip, const glm::vec3& position, float volume) {
    if (!clip) {
        Log::warning("audio: playClipAtPoint() without a clip; pass a loaded clip");
        return;
    }
    AudioSource& voice = freeOneShot();
    // The voice may have been taken while still sounding, and setClip() stops it. The settings
    // after it replace what the last use left.
    voice.setClip(clip);
    voice.setLoop(false);
    voice.setPitch(1);
    voice.setVolume(volume);
    voice.setSpatial(true);
    voice.setPosition(position);
    voice.play();
}

// Takes an idle voice, else makes one while fewer than kMaxOneShots exist, else cuts off the one
// started longest ago. With orders 5, 9 and 7 all playing and no room left, 5 is taken and becomes
// 10.
AudioSource& AudioSystem::freeOneShot() {
    OneShot* chosen = nullptr;
    for (OneShot& shot : oneShots_) {
        if (!shot.source->isPlaying()) {
            chosen = &shot;
            break;
        }
    }
    if (chosen == nullptr && oneShots_.size() < static_cast<std::size_t>(kMaxOneShots)) {
        chosen = &oneShots_.emplace_back(OneShot{std::make_unique<AudioSource>(*this), 0});
    }
    if (chosen == nullptr) {
        chosen = &*std::min_element(oneShots_.begin(), oneShots_.end(),
                                    [](const OneShot& a, const OneShot& b) {
                                        return a.startedOrder < b.startedOrder;
                                    });
    }
    chosen->startedOrder = ++oneShotOrder_;
    return *chosen->source;
}

int AudioSystem::activeOneShots() const {
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [](const OneShot& s) { return s.source->isPlaying(); }));
}

// Dropping the clip gives up this voice's share in it, while the voice itself stays in the pool
// for freeOneShot().
void AudioSystem::reclaimOneShots() {
    for (OneShot& shot : oneShots_) {
        if (shot.source->clip() && !shot.source->isPlaying()) {
            shot.source->setClip(nullptr);
        }
    }
}

ReverbZoneId AudioSystem::addReverbZone(const ReverbZone& zone) {
    // Numbers only go up, so the id of a removed zone doesn't come to mean a later one.
    const auto id = static_cast<ReverbZoneId>(nextZoneId_++);
    zones_.emplace(id, zone);
    return id;
}

void AudioSystem::setReverbZone(ReverbZoneId id, const ReverbZone& zone) {
    const auto it = zones_.find(id);
    if (it == zones_.end()) {
        Log::warning("audio: setReverbZone() on an unknown zone; add it with addReverbZone()");
        return;
    }
    it->second = zone;
}

void AudioSystem::removeReverbZone(ReverbZoneId id) { zones_.erase(id); }

const ReverbZone* AudioSystem::reverbZone(ReverbZoneId id) const {
    const auto it = zones_.find(id);
    return it == zones_.end() ? nullptr : &it->second;
}

void AudioSystem::setReverbZonesEnabled(bool enabled) { reverbZonesEnabled_ = enabled; }

// The zone with the greatest weight wins alone, nothing is blended: weights 0.3 and 0.7 give the
// second zone's preset at slot gain 0.7. Equal weights keep the zone met first, and with no weight
// above 0 the gain is 0.
void AudioSystem::updateReverb() {
    float best = 0;
    std::optional<ReverbPreset> preset;
    if (reverbZonesEnabled_) {
        for (const auto& [id, zone] : zones_) {
            const float weight = reverbZoneWeight(zone, listenerPosition_);
            if (weight > best) {
                best = weight;
                preset = zone.preset;
            }
        }
    }
    reverbSend_ = best;
    activePreset_ = preset;
    if (!hasReverb()) {
        return;
    }
    // loadedPreset_ is kept when the listener leaves a zone, so coming back to the same preset
    // only raises the gain and loads nothing.
    if (preset && preset != loadedPreset_) {
        if (!efx_->loadReverb(reverbEffect_, *preset)) {
            Log::warning("audio: the device refused the reverb preset; reverb zones inaudible");
            efx_->deleteSlots(1, &reverbSlot_);
            efx_->deleteEffects(1, &reverbEffect_);
            reverbSlot_ = 0;
            reverbEffect_ = 0;
            efx_.reset();
            return;
        }
        // A slot copies the effect when it is attached, so re-attach after every change.
        efx_->sloti(reverbSlot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(reverbEffect_));
        loadedPreset_ = preset;
    }
    efx_->slotf(reverbSlot_, AL_EFFECTSLOT_GAIN, reverbSend_);
    alCheck("updating the reverb");
}

// Uploads a clip on first use and answers from buffers_ after that; 0 means there is no buffer and
// the source has nothing to play.
unsigned AudioSystem::bufferFor(const ClipPtr& clip) {
    if (silent() || !clip) {
        return 0;
    }
    // Looked up before the samples are tested, because a clip from takeOver() has a buffer but no
    // samples.
    if (const auto it = buffers_.find(clip->id()); it != buffers_.end()) {
        return it->second.buffer;
    }
    if (clip->samples().empty()) {
        if (clip->sampleCount() > 0) {
            Log::warning("audio: clip '" + clip->name() + "' belongs to another sound system; it plays silent");
        }
        return 0;
    }
    const std::vector<std::int16_t>& pcm = clip->samples();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sampleRateHz());
    if (!alCheck("uploading a clip")) {
        alDeleteBuffers(1, &buffer);
        alGetError();
        Log::warning("audio: clip '" + clip->name() + "' could not be uploaded; it plays silent");
        return 0;
    }
    // The entry doesn't keep the clip alive; otherwise expired() in releaseUnusedBuffers() could
    // not become true.
    buffers_.emplace(clip->id(), DeviceBuffer{clip, buffer});
    return buffer;
}

void AudioSystem::preload(const ClipPtr& clip) { bufferFor(clip); }

// Swaps a clip for one of the same name and length without samples, and files the buffer under the
// new clip's id. The caller must hold on to the returned clip, as update() deletes the buffer once
// its last owner has let go. The original has no entry any more, so using it again uploads a
// second copy.
ClipPtr AudioSystem::takeOver(ClipPtr clip) {
    if (!clip || clip->samples().empty()) {
        return clip;
    }
    if (silent()) {
        return AudioClip::withoutSamples(*clip);
    }
    const unsigned buffer = bufferFor(clip);
    // The upload failed, so the caller gets the clip back with its samples.
    if (buffer == 0) {
        return clip;
    }
    ClipPtr bare = AudioClip::withoutSamples(*clip);
    buffers_.erase(clip->id());
    buffers_.emplace(bare->id(), DeviceBuffer{bare, buffer});
    return bare;
}

void AudioSystem::releaseUnusedBuffers() {
    // A clip nobody owns is attached to no source (sources own their clip), so its buffer is free.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace cf
