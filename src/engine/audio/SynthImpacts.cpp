#include "engine/audio/Synth.h"
#include "engine/audio/SynthDsp.h"

#include <cmath>
#include <vector>

namespace cf::synth {
namespace {

using namespace dsp;

constexpr float kRate = static_cast<float>(kSynthRateHz);

std::size_t samplesOf(float seconds) { return static_cast<std::size_t>(seconds * kRate); }

struct Mode {
    float hz;
    float decaySeconds;
    float gain;
};

// An object struck once: ringing modes, a burst of contact noise, a scatter of crackles
// (crunch, splinters, rattle) and an optional low body thud.
struct ImpactRecipe {
    std::vector<Mode> modes;
    float noiseDecaySeconds;
    float noiseHz;
    float noiseQ;
    float noiseGain;
    int crackles;
    float crackleSpreadSeconds;
    float crackleHz;
    float crackleGain;
    Mode body;
    float lengthSeconds;
    float drive;
};

Buffer strike(const ImpactRecipe& r, std::uint64_t seed) {
    Rng rng(seed);
    Buffer out(samplesOf(r.lengthSeconds));
    for (const Mode& m : r.modes) {
        const float hz = m.hz * (1 + 0.02f * rng.bipolar());
        addClipped(out, decayingSine(hz, hz, 0, m.decaySeconds, r.lengthSeconds, kRate), 0, m.gain);
    }
    if (r.body.gain > 0) {
        addClipped(out, decayingSine(r.body.hz * 1.6f, r.body.hz, 0.03f, r.body.decaySeconds, r.lengthSeconds, kRate),
                   0, r.body.gain);
    }
    Buffer noise = noiseBurst(rng, r.noiseDecaySeconds, r.lengthSeconds, kRate);
    filterOnce(noise, Biquad::bandpass(r.noiseHz, r.noiseQ, kRate));
    addClipped(out, noise, 0, r.noiseGain);

    Buffer crackle(out.size());
    for (int i = 0; i < r.crackles; ++i) {
        // Crowded towards the start, fading as the object settles.
        const float u = rng.uniform();
        const float at = r.crackleSpreadSeconds * u * u;
        const float decay = rng.range(0.0006f, 0.002f);
        addClipped(crackle, noiseBurst(rng, decay, decay * 6, kRate), samplesOf(at),
                   (1 - u) * rng.range(0.4f, 1.0f));
    }
    filterOnce(crackle, Biquad::bandpass(r.crackleHz, 0.9f, kRate));
    addClipped(out, crackle, 0, r.crackleGain);

    normalise(out, 1.0f);
    softClip(out, r.drive);
    fadeOut(out, 0.03f, kRate);
    normalise(out, 0.9f);
    return out;
}

ImpactRecipe recipeFor(PropMaterial material) {
    switch (material) {
    case PropMaterial::Metal:
        // Inharmonic, long-ringing partials; the close pair beats like a struck panel.
        return {{{387, 0.35f, 1.0f}, {393, 0.30f, 0.7f}, {1043, 0.22f, 0.6f}, {1698, 0.18f, 0.45f},
                 {2475, 0.12f, 0.35f}, {3390, 0.09f, 0.3f}, {4810, 0.06f, 0.25f}},
                0.03f, 2500, 0.7f, 2.0f, 45, 0.28f, 3200, 3.0f, {110, 0.06f, 0.8f}, 1.2f, 1.8f};
    case PropMaterial::Wood:
        // Heavily damped modes under a sharp crack, and a few splinters.
        return {{{190, 0.05f, 0.6f}, {447, 0.04f, 1.0f}, {916, 0.03f, 0.6f}, {1620, 0.02f, 0.4f}, {2730, 0.015f, 0.3f}},
                0.012f, 2200, 0.9f, 4.0f, 7, 0.09f, 3500, 3.0f, {120, 0.04f, 0.4f}, 0.45f, 2.2f};
    case PropMaterial::Plastic:
        break;
    }
    // A hollow, dull box: low modes that die at once, muffled contact noise, a faint rattle.
    return {{{215, 0.035f, 1.0f}, {338, 0.03f, 0.6f}, {612, 0.02f, 0.35f}, {1050, 0.012f, 0.2f}},
            0.01f, 700, 0.5f, 1.5f, 4, 0.05f, 1500, 0.8f, {95, 0.03f, 0.5f}, 0.3f, 1.5f};
}

} // namespace

std::vector<float> propImpact(PropMaterial material, std::uint64_t seed) {
    return strike(recipeFor(material), seed);
}

std::vector<float> wheelThump(std::uint64_t seed) {
    Rng rng(seed);
    const float length = 0.7f;
    Buffer out(samplesOf(length));
    // Tyre and suspension bottoming: a low drop in pitch, a sub tail, a muffled slap, chassis rattle.
    addClipped(out, decayingSine(95, 42, 0.09f, 0.16f, length, kRate), 0, 1.0f);
    addClipped(out, decayingSine(48, 36, 0.2f, 0.25f, length, kRate), 0, 0.5f);
    Buffer slap = noiseBurst(rng, 0.012f, 0.1f, kRate);
    filterOnce(slap, Biquad::lowpass(900, 0.707f, kRate));
    addClipped(out, slap, 0, 1.2f);
    addClipped(out, decayingSine(210, 200, 0.05f, 0.05f, length, kRate), samplesOf(0.004f), 0.15f);
    addClipped(out, decayingSine(330, 320, 0.05f, 0.04f, length, kRate), samplesOf(0.006f), 0.1f);
    normalise(out, 1.0f);
    softClip(out, 1.5f);
    fadeOut(out, 0.05f, kRate);
    normalise(out, 0.9f);
    return out;
}

std::vector<float> tyreImpact(std::uint64_t seed) {
    Rng rng(seed);
    const float length = 0.8f;
    Buffer out(samplesOf(length));
    // A rubber bounce: a pitched thud whose pitch sags, then two smaller rebounds.
    const float bounceAt[] = {0.0f, 0.21f, 0.36f};
    const float bounceGain[] = {1.0f, 0.45f, 0.18f};
    for (int b = 0; b < 3; ++b) {
        const std::size_t at = samplesOf(bounceAt[b]);
        const float shorten = 1.0f - 0.2f * static_cast<float>(b);
        addClipped(out, decayingSine(150, 95, 0.06f, 0.09f * shorten, 0.4f, kRate), at, bounceGain[b]);
        addClipped(out, decayingSine(260, 210, 0.04f, 0.05f * shorten, 0.3f, kRate), at, 0.35f * bounceGain[b]);
        Buffer slap = noiseBurst(rng, 0.008f, 0.06f, kRate);
        filterOnce(slap, Biquad::bandpass(600, 0.8f, kRate));
        addClipped(out, slap, at, 0.9f * bounceGain[b]);
    }
    normalise(out, 1.0f);
    softClip(out, 1.3f);
    fadeOut(out, 0.05f, kRate);
    normalise(out, 0.9f);
    return out;
}

} // namespace cf::synth
