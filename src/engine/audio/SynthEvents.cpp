#include "engine/audio/Synth.h"
#include "engine/audio/SynthDsp.h"

#include <vector>

namespace cf::synth {
namespace {

using namespace dsp;

constexpr float kRate = static_cast<float>(kSynthRateHz);

std::size_t samplesOf(float seconds) { return static_cast<std::size_t>(seconds * kRate); }

} // namespace

std::vector<float> explosion(std::uint64_t seed) {
    Rng rng(seed);
    const float length = 2.4f;
    Buffer out(samplesOf(length));
    // A fuel tank going up: a pressure thump that sags in pitch, a long roar of filtered
    // noise, then metal scraps clattering down.
    addClipped(out, decayingSine(70, 28, 0.25f, 0.45f, length, kRate), 0, 1.0f);
    Buffer roar = noiseBurst(rng, 0.55f, length, kRate);
    filterOnce(roar, Biquad::lowpass(700, 0.8f, kRate));
    addClipped(out, roar, 0, 1.6f);
    Buffer crack = noiseBurst(rng, 0.02f, 0.2f, kRate);
    filterOnce(crack, Biquad::bandpass(1800, 0.7f, kRate));
    addClipped(out, crack, 0, 0.8f);
    for (int i = 0; i < 9; ++i) {
        const float at = rng.range(0.35f, 1.8f);
        const float hz = rng.range(900, 2600);
        addClipped(out, decayingSine(hz, hz, 0, rng.range(0.03f, 0.09f), 0.3f, kRate), samplesOf(at), rng.range(0.08f, 0.2f));
    }
    normalise(out, 1.0f);
    softClip(out, 2.0f);
    fadeOut(out, 0.3f, kRate);
    normalise(out, 0.9f);
    return out;
}

std::vector<float> pickupChime(std::uint64_t seed) {
    Rng rng(seed);
    const float length = 0.7f;
    Buffer out(samplesOf(length));
    // Two bright bell notes a fifth apart, the second a beat later: something good was taken.
    const float notesHz[] = {880, 1320};
    for (int n = 0; n < 2; ++n) {
        const std::size_t at = samplesOf(0.07f * static_cast<float>(n));
        addClipped(out, decayingSine(notesHz[n], notesHz[n], 0, 0.09f, 0.6f, kRate), at, 1.0f);
        addClipped(out, decayingSine(notesHz[n] * 2.76f, notesHz[n] * 2.76f, 0, 0.08f, 0.3f, kRate), at, 0.25f);
    }
    Buffer tick = noiseBurst(rng, 0.003f, 0.02f, kRate);
    filterOnce(tick, Biquad::bandpass(5000, 1.0f, kRate));
    addClipped(out, tick, 0, 0.3f);
    normalise(out, 1.0f);
    fadeOut(out, 0.2f, kRate);
    normalise(out, 0.8f);
    return out;
}

} // namespace cf::synth
