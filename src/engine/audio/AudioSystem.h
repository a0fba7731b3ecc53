#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/ReverbZone.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace cf {

class AudioSource;
struct Efx;

// Identifies a reverb zone added to the AudioSystem.
enum class ReverbZoneId : std::uint32_t {};

// The sound device, its context, the listener, the master mixer, reverb zones and a pool of
// one-shot voices. Without a device (or when asked to be silent) every call still works and
// keeps its state; playback then runs on the clock advanced by update().
// One system at a time owns the device; AudioSources must be destroyed before their system.
class AudioSystem {
public:
    enum class Mode { Device, Silent };

    // The name of the master level exposed to the game, in decibels (-80 silent .. 0 full).
    static constexpr std::string_view kMainVolume = "MainVolume";

    explicit AudioSystem(Mode mode = Mode::Device);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool silent() const { return device_ == nullptr; }
    // True when reverb zones are audible (the device offers effects).
    bool hasReverb() const { return reverbSlot_ != 0; }

    // Once per frame: advances the silent clock, reclaims finished one-shots, follows reverb.
    void update(float dtSeconds);
    // Seconds advanced by update() so far.
    double clockSeconds() const { return clockSeconds_; }

    // The listener in world axes (left-handed: x right, y up, z forward).
    void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);
    glm::vec3 listenerPosition() const { return listenerPosition_; }
    glm::vec3 listenerForward() const { return listenerForward_; }
    glm::vec3 listenerUp() const { return listenerUp_; }

    // Exposed mixer parameters by name; only kMainVolume (dB) exists. False for an unknown name.
    bool setMixerParameter(std::string_view name, float value);
    std::optional<float> getMixerParameter(std::string_view name) const;
    // The linear gain the listener applies, from MainVolume.
    float masterGain() const;

    // Plays `clip` once at a world point (3-D) on a pooled voice; the oldest voice is taken over
    // when all are busy. Volume 0..1.
    void playClipAtPoint(const ClipPtr& clip, const glm::vec3& position, float volume = 1);
    // One-shot voices still sounding.
    int activeOneShots() const;
    static constexpr int kMaxOneShots = 16;

    ReverbZoneId addReverbZone(const ReverbZone& zone);
    // Unknown ids are logged and ignored.
    void setReverbZone(ReverbZoneId id, const ReverbZone& zone);
    void removeReverbZone(ReverbZoneId id);
    const ReverbZone* reverbZone(ReverbZoneId id) const;
    // Switches all zones off (and on again) without forgetting them.
    void setReverbZonesEnabled(bool enabled);
    bool reverbZonesEnabled() const { return reverbZonesEnabled_; }
    // The reverb level the listener hears (0..1) and its preset, as of the last update().
    float reverbSend() const { return reverbSend_; }
    std::optional<ReverbPreset> activeReverbPreset() const { return activePreset_; }

    // Uploads a clip now rather than on its first play, avoiding a hitch mid-game.
    void preload(const ClipPtr& clip);
    // Takes `clip` for this system alone and hands back the same sound without samples of its
    // own: the device's copy is then the only one, and a silent system plays by its clock, which
    // needs the length alone. The clip handed back falls silent on any other system. When the
    // upload fails, `clip` comes back as it is.
    ClipPtr takeOver(ClipPtr clip);

private:
    friend class AudioSource;

    struct DeviceBuffer {
        std::weak_ptr<const AudioClip> clip;
        unsigned buffer = 0;
    };
    struct OneShot {
        std::unique_ptr<AudioSource> source;
        std::uint64_t startedOrder = 0;
    };

    bool openDevice();
    void closeDevice();
    void openReverb();
    // The device buffer holding `clip` (0 when silent or the upload failed).
    unsigned bufferFor(const ClipPtr& clip);
    void releaseUnusedBuffers();
    void reclaimOneShots();
    void updateReverb();
    void applyListener();
    AudioSource& freeOneShot();

    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    std::unique_ptr<Efx> efx_;
    unsigned reverbSlot_ = 0;
    unsigned reverbEffect_ = 0;
    bool perSourceDistanceModel_ = false;

    double clockSeconds_ = 0;
    int liveSources_ = 0;
    glm::vec3 listenerPosition_{0};
    glm::vec3 listenerForward_{0, 0, 1};
    glm::vec3 listenerUp_{0, 1, 0};
    float mainVolumeDecibels_ = 0;

    std::map<std::uint64_t, DeviceBuffer> buffers_;
    std::vector<OneShot> oneShots_;
    std::uint64_t oneShotOrder_ = 0;

    std::map<ReverbZoneId, ReverbZone> zones_;
    std::uint32_t nextZoneId_ = 1;
    bool reverbZonesEnabled_ = true;
    float reverbSend_ = 0;
    std::optional<ReverbPreset> activePreset_;
    std::optional<ReverbPreset> loadedPreset_;
};

} // namespace cf
