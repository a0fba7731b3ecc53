/*
 * Turns float or 16-bit samples into immutable clips and can write one out as a WAV file. Float
 * samples pass through quantise() and then take the same constructor as 16-bit ones, so the rate
 * check and the numbering happen in one place. A clip's length comes from sampleCount_ and not
 * from samples_, which lets a clip without samples keep its duration.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

namespace cf {
namespace {

constexpr int kFallbackRateHz = 44100;

std::uint64_t nextClipId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Writes the low byte first whatever the host's byte order: 44100 (0xAC44) in 4 bytes goes out as
// 44 AC 00 00.
void putLe(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// An infinite sample becomes 0 like a NaN and isn't clamped to full scale. 1.5 gives 32767, -1
// gives -32767 and 0.5 gives 16384, as lround() rounds halves away from zero.
std::vector<std::int16_t> quantise(std::span<const float> samples) {
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        const float safe = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        return static_cast<std::int16_t>(std::lround(safe * 32767.0f));
    });
    return pcm;
}

} // namespace

AudioClip::AudioClip(std::string name, std::span<const float> samples, int sampleRateHz)
    : AudioClip(std::move(name), quantise(samples), sampleRateHz) {}

// sampleCount_ is read from samples_ after the move into it, so samples_ must stay declared before
// it.
AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRateHz)
    : name_(std::move(name)), samples_(std::move(samples)), sampleCount_(samples_.size()),
      sampleRateHz_(sampleRateHz), id_(nextClipId()) {
    if (sampleRateHz_ <= 0) {
        Log::warning("audio: clip '" + name_ + "' has sample rate " +
                     std::to_string(sampleRateHz) + "; give a positive rate (using 44100)");
        sampleRateHz_ = kFallbackRateHz;
    }
}

// The constructor sees no samples here, so the length is copied over afterwards. The new clip has
// an id of its own.
std::shared_ptr<const AudioClip> AudioClip::withoutSamples(const AudioClip& clip) {
    auto bare = std::make_shared<AudioClip>(clip.name_, std::vector<std::int16_t>{}, clip.sampleRateHz_);
    bare->sampleCount_ = clip.sampleCount_;
    return bare;
}

float AudioClip::durationSeconds() const {
    return static_cast<float>(sampleCount_) / static_cast<float>(sampleRateHz_);
}

ClipPtr makeClip(std::string name, std::span<const float> samples, int sampleRateHz) {
    return std::make_shared<const AudioClip>(std::move(name), samples, sampleRateHz);
}

ClipPtr makeClip(std::string name, std::vector<std::int16_t> samples, int sampleRateHz) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRateHz);
}

bool saveWav(const AudioClip& clip, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        return false;
    }
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples().size() * 2);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRateHz());
    out.write("RIFF", 4);
    // Counts what follows this field: 4 bytes of WAVE, 24 of fmt chunk, 8 of data header and the
    // samples, so 100 samples give 236.
    putLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);       // fmt chunk size
    putLe(out, 1, 2);        // integer PCM
    putLe(out, 1, 2);        // mono
    putLe(out, rate, 4);
    putLe(out, rate * 2, 4); // bytes per second
    putLe(out, 2, 2);        // bytes per frame
    putLe(out, 16, 2);       // bits per sample
    out.write("data", 4);
    putLe(out, dataBytes, 4);
    for (std::int16_t s : clip.samples()) {
        putLe(out, static_cast<std::uint16_t>(s), 2);
    }
    return static_cast<bool>(out);
}

} // namespace cf
