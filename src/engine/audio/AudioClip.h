#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cf {

// Mono 16-bit PCM sound, immutable once made: the format the device plays, so a clip costs no
// more than the device's copy of it. The AudioSystem uploads it to the device on first use (or
// on preload) and frees the device copy after the last owner lets go; a clip it holds on the
// device alone, or plays silent by the clock (AudioSystem::takeOver), keeps no samples of its own.
class AudioClip {
public:
    // Samples are clamped to [-1, 1] and NaNs zeroed, so bad data never reaches the mixer, then
    // rounded to 16 bits (full scale 32767).
    AudioClip(std::string name, std::span<const float> samples, int sampleRateHz);
    AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRateHz);
    // The same sound's name and length without its samples: a sound whose samples the device holds.
    static std::shared_ptr<const AudioClip> withoutSamples(const AudioClip& clip);

    const std::string& name() const { return name_; }
    // Empty for a clip made withoutSamples().
    const std::vector<std::int16_t>& samples() const { return samples_; }
    std::size_t sampleCount() const { return sampleCount_; }
    int sampleRateHz() const { return sampleRateHz_; }
    float durationSeconds() const;
    // Unique per clip for the life of the process; keys the device's copy.
    std::uint64_t id() const { return id_; }

private:
    std::string name_;
    std::vector<std::int16_t> samples_;
    std::size_t sampleCount_;
    int sampleRateHz_;
    std::uint64_t id_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

ClipPtr makeClip(std::string name, std::span<const float> samples, int sampleRateHz);
ClipPtr makeClip(std::string name, std::vector<std::int16_t> samples, int sampleRateHz);

// 16-bit mono WAV, for listening to what we synthesise. False when the file cannot be written.
bool saveWav(const AudioClip& clip, const std::string& path);

} // namespace cf
