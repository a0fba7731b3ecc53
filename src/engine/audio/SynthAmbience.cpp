/*
 * Synthesises the crowd, rain and skid loops by layering filtered noise with many short events.
 * Each loop starts with a noise bed shaped by slow random levels, adds clicks, tones or voices at
 * random places, and ends by scaling the mix to a set peak. Events go in through addWrapped, so
 * one that starts near the end carries on at the beginning. A loop takes all its randomness from
 * one Rng, so adding or removing a draw changes everything drawn after it.
 */
#include "engine/audio/Synth.h"
#include "engine/audio/SynthDsp.h"

#include <algorithm>
#include <cmath>

namespace cf::synth {
namespace {

using namespace dsp;

constexpr float kRate = static_cast<float>(kSynthRateHz);

std::size_t samplesOf(float seconds) { return static_cast<std::size_t>(seconds * kRate); }

// The filters run one after another over the same buffer, so each shapes what the previous one
// left.
Buffer filteredNoise(Rng& rng, std::size_t length, std::initializer_list<Biquad> filters) {
    Buffer noise = whiteNoise(rng, length);
    for (const Biquad& f : filters) {
        filterLoop(noise, f);
    }
    return noise;
}

// The target sets the length, so the other buffer must be at least as long; the same holds for
// mixInto().
void multiply(Buffer& target, const Buffer& by) {
    for (std::size_t i = 0; i < target.size(); ++i) {
        target[i] *= by[i];
    }
}

void mixInto(Buffer& target, const Buffer& source, float gain) {
    for (std::size_t i = 0; i < target.size(); ++i) {
        target[i] += gain * source[i];
    }
}

// Rises over attackSeconds, holds, falls over releaseSeconds (raised-cosine edges).
Buffer swellEnvelope(float attackSeconds, float holdSeconds, float releaseSeconds) {
    // The hold is whatever the two edges leave. Edges of 0.5 s and 1 s around a 0.5 s hold give
    // 88200 samples: rising up to 22050, full up to 44100, then falling.
    Buffer env(samplesOf(attackSeconds + holdSeconds + releaseSeconds));
    const std::size_t attack = samplesOf(attackSeconds);
    const std::size_t release = samplesOf(releaseSeconds);
    for (std::size_t i = 0; i < env.size(); ++i) {
        float v = 1;
        if (i < attack) {
            v = 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(attack));
        } else if (i + release >= env.size()) {
            // Counts down from release to 1, so the fall begins at exactly 1 and meets the hold
            // without a step.
            const auto left = static_cast<float>(env.size() - i);
            v = 0.5f - 0.5f * std::cos(kPi * left / static_cast<float>(release));
        }
        env[i] = v;
    }
    return env;
}

// A voice gliding between two pitches under an envelope (a whistle or a shout of "woo").
Buffer glide(float fromHz, float toHz, float seconds, float vibratoHz, float vibratoDepth,
             const std::vector<float>& harmonics) {
    // The three shares add up to 1, so the sound lasts the requested seconds.
    const Buffer env = swellEnvelope(seconds * 0.25f, seconds * 0.35f, seconds * 0.4f);
    Buffer out(env.size());
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(out.size());
        const float t = static_cast<float>(i) / kRate;
        const float f = (fromHz + (toHz - fromHz) * u) * (1 + vibratoDepth * std::sin(kTwoPi * vibratoHz * t));
        // Harmonics by the Chebyshev recurrence sin((h+1)x) = 2 cos(x) sin(hx) - sin((h-1)x).
        const auto x = static_cast<float>(kTwoPi * phase);
        // The recurrence starts from sin(0) = 0 and sin(x), so the first weight belongs to the
        // fundamental, and further harmonics need no more calls to sin or cos.
        const float twoCos = 2 * std::cos(x);
        float previous = 0;
        float current = std::sin(x);
        float s = 0;
        for (float weight : harmonics) {
            s += weight * current;
            const float next = twoCos * current - previous;
            previous = current;
            current = next;
        }
        out[i] = s * env[i];
        // Phase is summed step by step because the pitch keeps changing; working it out from the
        // elapsed time would make the wave jump. Keeping only the fraction of a cycle preserves
        // precision.
        phase += f / kRate;
        phase -= std::floor(phase);
    }
    return out;
}

// Short noise clicks scattered over a loop: claps, gravel, drops.
void scatterClicks(Rng& rng, Buffer& loop, int count, float minMs, float maxMs, float gainPower) {
    for (int i = 0; i < count; ++i) {
        const float decay = rng.range(minMs, maxMs) * 1e-3f;
        const auto at = static_cast<std::size_t>(rng.uniform() * static_cast<float>(loop.size()));
        // Raising the random gain to a power above 1 makes loud clicks rare: a draw of 0.5 becomes
        // about 0.35 at power 1.5 and 0.25 at power 2.
        addWrapped(loop, noiseBurst(rng, decay, decay * 6, kRate), at,
                   std::pow(rng.uniform(), gainPower));
    }
}

} // namespace

std::vector<float> crowdLoop(std::uint64_t seed) {
    Rng rng(seed);
    const std::size_t n = samplesOf(8.0f);

    // Thousands of voices blur into noise with the colour of an open "ah".
    Buffer out = filteredNoise(rng, n, {Biquad::highpass(180, 0.707f, kRate), Biquad::lowpass(2600, 0.707f, kRate),
                                        Biquad::peak(650, 1.0f, 7, kRate), Biquad::peak(1150, 1.6f, 4, kRate)});
    // Nearer voices: bands that come and go at syllable rate.
    for (float centre : {450.0f, 950.0f, 1900.0f}) {
        Buffer band = filteredNoise(rng, n, {Biquad::bandpass(centre, 2.5f, kRate)});
        multiply(band, smoothLoopNoise(rng, n, 40, 0.1f, 1.0f));
        mixInto(out, band, 0.9f);
    }
    multiply(out, smoothLoopNoise(rng, n, 6, 0.55f, 1.0f));

    Buffer cheer(n);
    Buffer voices(n);
    const int cheers = 3;
    for (int c = 0; c < cheers; ++c) {
        // Each cheer starts in its own third of the loop. For c = 1 and a draw of 0.4 that is 1.4
        // * 352800 / 3 = 164640 samples, about 3.7 s in.
        const auto at = static_cast<std::size_t>((static_cast<float>(c) + rng.range(0.1f, 0.6f)) *
                                                 static_cast<float>(n) / cheers);
        addWrapped(cheer, swellEnvelope(rng.range(0.4f, 0.7f), rng.range(0.3f, 0.8f), rng.range(1.2f, 1.8f)), at,
                   rng.range(0.7f, 1.0f));
        // Whistles: a single harmonic, gliding upwards. The latest possible start is about 6.9 +
        // 0.9 = 7.8 s, still inside the 8 s loop.
        for (int w = 0; w < 2; ++w) {
            const float from = rng.range(1900, 2600);
            addWrapped(voices, glide(from, from * rng.range(1.15f, 1.4f), rng.range(0.4f, 0.8f), 6, 0.015f, {1.0f}),
                       at + samplesOf(rng.range(0.2f, 0.9f)), 0.05f);
        }
        // Shouts: lower, longer glides with five harmonics. The gain of 0.05 only has to match the
        // whistles', as the voices are normalised together later.
        for (int w = 0; w < 4; ++w) {
            const float from = rng.range(260, 420);
            addWrapped(voices, glide(from, from * rng.range(1.1f, 1.3f), rng.range(0.6f, 1.1f), 5, 0.02f,
                                     {1.0f, 0.6f, 0.35f, 0.2f, 0.1f}),
                       at + samplesOf(rng.range(0.1f, 0.6f)), 0.05f);
        }
    }
    // A cheer lasts 1.9 to 3.3 s and a third only about 2.7 s, so neighbours can overlap and add
    // up to more than 1. The cap keeps the boosts below within their limits.
    std::transform(cheer.begin(), cheer.end(), cheer.begin(), [](float x) { return std::min(x, 1.0f); });

    Buffer bright = filteredNoise(rng, n, {Biquad::highpass(900, 0.707f, kRate), Biquad::lowpass(5000, 0.707f, kRate)});
    // The envelope is zero between cheers, so this brighter layer is heard only during them.
    multiply(bright, cheer);
    Buffer claps(n);
    scatterClicks(rng, claps, 700, 1.0f, 2.5f, 1.5f);
    filterLoop(claps, Biquad::bandpass(1600, 0.9f, kRate));
    for (std::size_t i = 0; i < n; ++i) {
        // A full cheer raises the bed to 2.4 times its level and the claps from 0.3 to 1.
        out[i] *= 1 + 1.4f * cheer[i];
        claps[i] *= 0.3f + 0.7f * cheer[i];
    }
    mixInto(out, bright, 0.8f);
    mixInto(out, claps, 0.6f);
    filterLoop(voices, Biquad::lowpass(4000, 0.707f, kRate));
    normalise(voices, 1.0f);
    // The voices' peak is set to 12 percent of the finished bed's, so they keep their balance if
    // the layers above change. Measuring must therefore follow the other mixes.
    mixInto(out, voices, 0.12f * peak(out));
    normalise(out, 0.85f);
    return out;
}

std::vector<float> rainLoop(std::uint64_t seed) {
    Rng rng(seed);
    const std::size_t n = samplesOf(4.0f);
    Buffer out = filteredNoise(rng, n, {Biquad::highpass(500, 0.707f, kRate), Biquad::lowpass(9000, 0.707f, kRate),
                                        Biquad::peak(3200, 0.8f, 4, kRate)});
    multiply(out, smoothLoopNoise(rng, n, 5, 0.75f, 1.0f));
    // Fixing the bed's peak here gives the drop gains below a known level to sit against.
    normalise(out, 0.35f);

    Buffer drops(n);
    // About 350 distant drops a second. Cubing the gain keeps most of them faint: a draw of 0.5
    // gives 0.125.
    for (int i = 0; i < 1400; ++i) {
        const float f = rng.range(1800, 6000);
        const float decay = rng.range(0.002f, 0.006f);
        addWrapped(drops, decayingSine(f, f * 1.3f, 0.004f, decay, decay * 6, kRate),
                   static_cast<std::size_t>(rng.uniform() * static_cast<float>(n)), std::pow(rng.uniform(), 3.0f));
    }
    // Nearer drops are fewer and lower in pitch. Their clicks and tones are placed independently,
    // then share one high-pass that trims the low end.
    Buffer near(n);
    scatterClicks(rng, near, 140, 0.5f, 1.5f, 2.0f);
    for (int i = 0; i < 140; ++i) {
        const float f = rng.range(700, 1800);
        addWrapped(near, decayingSine(f, f * 1.2f, 0.006f, 0.008f, 0.05f, kRate),
                   static_cast<std::size_t>(rng.uniform() * static_cast<float>(n)), 0.6f * std::pow(rng.uniform(), 2.0f));
    }
    filterLoop(near, Biquad::highpass(300, 0.707f, kRate));
    mixInto(out, drops, 0.25f);
    mixInto(out, near, 0.35f);
    normalise(out, 0.8f);
    return out;
}

std::vector<float> skidLoop(std::uint64_t seed) {
    Rng rng(seed);
    const std::size_t n = samplesOf(3.0f);
    // Rubber tearing across loose dirt: a gritty scrub with a low rumble, chattering as it grips.
    Buffer out = filteredNoise(rng, n, {Biquad::bandpass(750, 0.6f, kRate), Biquad::lowpass(3800, 0.707f, kRate)});
    multiply(out, smoothLoopNoise(rng, n, 36, 0.45f, 1.0f));
    Buffer rumble = filteredNoise(rng, n, {Biquad::lowpass(170, 0.9f, kRate)});
    // A low-pass at 170 Hz leaves only a small part of the noise's energy, hence a gain well above
    // 1.
    mixInto(out, rumble, 2.5f);

    Buffer grit(n);
    scatterClicks(rng, grit, 1800, 0.4f, 1.6f, 2.0f);
    filterLoop(grit, Biquad::highpass(1500, 0.707f, kRate));
    mixInto(out, grit, 0.5f);

    // A little squeal where the tread briefly bites.
    Buffer wobble = smoothLoopNoise(rng, n, 9, 900, 1010);
    const Buffer phase = loopPhase(wobble, kRate);
    const Buffer bite = smoothLoopNoise(rng, n, 12, 0.0f, 1.0f);
    Buffer squeal(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float p = kTwoPi * phase[i];
        // Squaring the bite keeps the squeal faint except near its peaks: 0.5 becomes 0.25, while
        // 1 stays 1.
        squeal[i] = (std::sin(p) + 0.3f * std::sin(2 * p)) * bite[i] * bite[i];
    }
    // The scrub is brought to a peak of 1 first so that 0.12 is a fixed proportion: the squeal
    // cannot exceed 1.3 before mixing, so it adds at most about 0.16.
    normalise(out, 1.0f);
    mixInto(out, squeal, 0.12f);
    normalise(out, 0.85f);
    return out;
}

} // namespace cf::synth
