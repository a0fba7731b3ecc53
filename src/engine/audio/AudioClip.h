#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cf {

// Mono PCM sound, immutable once made. The AudioSystem uploads it to the device on first use
// (or on preload) and frees the device copy after the last owner lets go.
class AudioClip {
public:
    // Samples are clamped to [-1, 1] and NaNs zeroed, so bad data never reaches the mixer.
    AudioClip(std::string name, std::vector<float> samples, int sampleRateHz);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    int sampleRateHz() const { return sampleRateHz_; }
    float durationSeconds() const;
    // Unique per clip for the life of the process; keys the device's copy.
    std::uint64_t id() const { return id_; }

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRateHz_;
    std::uint64_t id_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

ClipPtr makeClip(std::string name, std::vector<float> samples, int sampleRateHz);

// 16-bit mono WAV, for listening to what we synthesise. False when the file cannot be written.
bool saveWav(const AudioClip& clip, const std::string& path);

} // namespace cf
