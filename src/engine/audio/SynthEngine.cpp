/*
 * Renders seamless V8 engine loops and blends a front and a rear one for a listener inside or
 * outside. The end of the vehicle and the throttle select a set of voice parameters; the renderer
 * then walks through every firing of the loop, placing exhaust pulses, noise bursts and ticks on
 * separate circular layers. Those layers are filtered, summed, saturated and levelled. Everything
 * that shifts or filters a layer must wrap round the end, or the join would click. The blend
 * expects two loops of equal length and filters them as a loop too.
 */
#include "engine/audio/Synth.h"
#include "engine/audio/SynthDsp.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace cf::synth {
namespace {

using namespace dsp;

constexpr float kRate = static_cast<float>(kSynthRateHz);
// Four-stroke: a full firing cycle is two crank turns.
constexpr float kCycleSeconds = 2 * 60.0f / kEngineLoopRpm;
constexpr int kCyclesPerLoop = 40;
constexpr int kCylinders = 8;
// Cross-plane firing order 1-8-4-3-6-5-7-2; odd cylinders sit on the left bank. The uneven
// alternation between the banks' exhausts is what makes a V8 lope.
constexpr std::array<int, kCylinders> kFiringOrder{1, 8, 4, 3, 6, 5, 7, 2};

std::size_t loopLength() {
    const double samples = kCyclesPerLoop * kCycleSeconds * kRate;
    // The loop must hold a whole number of samples; otherwise the gap between the last firing and
    // the first would differ from the others.
    assert(std::abs(samples - std::round(samples)) < 1e-6);
    return static_cast<std::size_t>(std::lround(samples));
}

struct EngineVoice {
    float pulseMs;           // width of each exhaust pressure pulse: narrow = more harmonics
    float pipeHz[2];         // each bank's pipe resonance
    float pipeMix;
    float honkHz;            // the muffler's upper resonance
    float honkMix;
    float combustionNoise;   // broadband roar riding each firing
    float combustionMs;
    float irregularity;      // spread of each firing's strength
    float weakChance;        // firings that barely catch (the off-throttle burble)
    float popChance;         // afterfire crackles per firing
    float jitterMs;
    float bankDelayMs;       // the right bank's longer pipe
    float intake;            // front only: intake roar
    float whine;             // front only: supercharger whine
    float ticks;             // front only: valvetrain
    float drive;             // saturation: growl
    float lowpassHz;
};

// The throttle mostly sets pulse shape, noise and unevenness, and the end sets the resonances. At
// the rear, intake, whine and ticks are zero, and the renderer skips those layers.
EngineVoice voiceFor(EngineEnd end, Throttle throttle) {
    const bool on = throttle == Throttle::On;
    EngineVoice v{};
    v.pulseMs = on ? 0.45f : 1.3f;
    v.pipeHz[0] = end == EngineEnd::Rear ? 88.0f : 118.0f;
    v.pipeHz[1] = end == EngineEnd::Rear ? 97.0f : 131.0f;
    v.pipeMix = end == EngineEnd::Rear ? 2.2f : 1.2f;
    v.honkHz = end == EngineEnd::Rear ? 430.0f : 640.0f;
    v.honkMix = on ? 0.9f : 0.4f;
    v.combustionNoise = on ? 0.55f : 0.18f;
    v.combustionMs = on ? 3.0f : 1.6f;
    v.irregularity = on ? 0.07f : 0.32f;
    v.weakChance = on ? 0.0f : 0.09f;
    v.popChance = on ? 0.0f : 0.012f;
    v.jitterMs = on ? 0.05f : 0.18f;
    v.bankDelayMs = 1.3f;
    v.intake = end == EngineEnd::Front ? (on ? 0.9f : 0.3f) : 0.0f;
    v.whine = end == EngineEnd::Front ? (on ? 0.10f : 0.06f) : 0.0f;
    v.ticks = end == EngineEnd::Front ? 0.05f : 0.0f;
    v.drive = on ? 2.6f : 1.2f;
    v.lowpassHz = end == EngineEnd::Rear ? (on ? 3200.0f : 1400.0f) : (on ? 5500.0f : 2600.0f);
    return v;
}

// Adds a gamma-shaped pressure pulse (t/w) e^(1 - t/w) starting at a fractional sample time.
void addPulse(Buffer& loop, double startSample, float widthMs, float amplitude) {
    const double width = widthMs * 1e-3 * kRate;
    // The pulse begins between samples, so t starts at the fraction left before the first whole
    // sample. This keeps firing times finer than one sample.
    const auto first = static_cast<std::size_t>(std::ceil(startSample));
    // Twelve widths are enough: by then the pulse is down to 12 e^-11, about 0.0002 of its peak.
    const auto span = static_cast<std::size_t>(12 * width) + 1;
    const double step = 1 / width;
    const double fall = std::exp(-step);
    double t = (static_cast<double>(first) - startSample) * step;
    // The shape peaks at t = 1, where t e^(1 - t) is 1, so amplitude is the pulse's true height.
    // Multiplying e by a fixed factor then saves an exp per sample.
    double e = amplitude * std::exp(1 - t);
    for (std::size_t i = 0; i < span; ++i) {
        loop[(first + i) % loop.size()] += static_cast<float>(t * e);
        t += step;
        e *= fall;
    }
}

Buffer resonated(const Buffer& source, float centreHz, float q) {
    Buffer out = source;
    filterLoop(out, Biquad::bandpass(centreHz, q, kRate));
    return out;
}

void mixInto(Buffer& target, const Buffer& source, float gain) {
    // The source must be at least as long as the target.
    for (std::size_t i = 0; i < target.size(); ++i) {
        target[i] += gain * source[i];
    }
}

// Supercharger whine on a harmonic of the firing cycle, so it too repeats with the loop.
void addWhine(Buffer& loop, const Buffer& firingEnvelope, float level) {
    constexpr float cycleHz = 1.0f / kCycleSeconds;
    // A multiple of the cycle rate makes each partial close with the loop: 78 x 40 cycles is 3120
    // periods, and the 3.5 partial gives 273 x 40 = 10920. Another multiple must keep all three
    // products whole.
    constexpr float whineHz = 78 * cycleHz;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float tone = std::sin(kTwoPi * whineHz * t) + 0.45f * std::sin(kTwoPi * 2 * whineHz * t) +
                           0.2f * std::sin(kTwoPi * 3.5f * whineHz * t);
        loop[i] += level * tone * (0.7f + 0.3f * firingEnvelope[i]);
    }
}

Buffer renderEngine(const EngineVoice& v, std::uint64_t seed) {
    Rng rng(seed);
    const std::size_t n = loopLength();
    std::array<Buffer, 2> banks{Buffer(n), Buffer(n)};
    Buffer combustion(n), intake(n), pops(n), ticks(n), firing(n);

    // Cylinders are numbered from 1, so slot 0 is unused. The gains, between 0.85 and 1.15, are
    // drawn once, giving each cylinder a lasting character that repeats every cycle.
    std::array<float, kCylinders + 1> cylinderGain{};
    for (float& g : cylinderGain) {
        g = 1 + 0.15f * rng.bipolar();
    }
    const double cycleSamples = kCycleSeconds * kRate;
    for (int cycle = 0; cycle < kCyclesPerLoop; ++cycle) {
        for (int event = 0; event < kCylinders; ++event) {
            const int cylinder = kFiringOrder[static_cast<std::size_t>(event)];
            const int bank = (cylinder % 2 == 1) ? 0 : 1;
            // Jitter can pull the first firing before sample 0, and converting a negative number
            // to an unsigned index is undefined. Two whole loop lengths are added to keep the
            // start positive; they vanish again when the index wraps.
            const double start = (cycle + event / static_cast<double>(kCylinders)) * cycleSamples +
                                 v.jitterMs * 1e-3 * kRate * rng.gaussian() + 2.0 * n;
            // The floor matters off the throttle: a draw of -3.4 with irregularity 0.32 gives 1 -
            // 1.09, which would turn the pulse upside down.
            float strength = cylinderGain[static_cast<std::size_t>(cylinder)] *
                             std::max(0.1f, 1 + v.irregularity * rng.gaussian());
            if (rng.chance(v.weakChance)) {
                strength *= 0.25f;
            }
            addPulse(banks[static_cast<std::size_t>(bank)], start, v.pulseMs, strength);
            // Unit height whatever the strength, because this layer only modulates the whine.
            addPulse(firing, start, 2.5f, 1.0f);
            const auto at = static_cast<std::size_t>(start);
            addWrapped(combustion, noiseBurst(rng, v.combustionMs * 1e-3f, v.combustionMs * 7e-3f, kRate), at,
                       strength);
            if (v.intake > 0) {
                // The intake breathes half a turn after the exhaust.
                addWrapped(intake, noiseBurst(rng, 0.006f, 0.036f, kRate),
                           at + static_cast<std::size_t>(cycleSamples / 4), strength);
            }
            if (v.ticks > 0) {
                addWrapped(ticks, decayingSine(rng.range(4500, 6500), 4200, 0.002f, 0.0015f, 0.008f, kRate),
                           at + static_cast<std::size_t>(cycleSamples / 16), 1);
            }
            if (rng.chance(v.popChance)) {
                addWrapped(pops, noiseBurst(rng, 0.004f, 0.028f, kRate),
                           at + static_cast<std::size_t>(rng.range(40, 200)), rng.range(2, 4));
            }
        }
    }

    Buffer out(n);
    for (std::size_t b = 0; b < 2; ++b) {
        Buffer& pulses = banks[b];
        // Both resonances are taken from the dry pulses before either is mixed back; mixing the
        // pipe in first would feed it through the honk filter.
        const Buffer pipe = resonated(pulses, v.pipeHz[b], 3.0f);
        const Buffer honk = resonated(pulses, v.honkHz * (b == 0 ? 1.0f : 1.07f), 4.0f);
        mixInto(pulses, pipe, v.pipeMix);
        mixInto(pulses, honk, v.honkMix);
        const auto delay = b == 1 ? static_cast<std::size_t>(v.bankDelayMs * 1e-3f * kRate) : 0;
        // Rotating through reverse iterators moves samples later and brings the tail round to the
        // front: 1 2 3 4 delayed by one becomes 4 1 2 3.
        std::rotate(pulses.rbegin(), pulses.rbegin() + static_cast<std::ptrdiff_t>(delay),
                    pulses.rend());
        mixInto(out, pulses, 1.0f);
    }
    filterLoop(combustion, Biquad::bandpass(1100, 0.6f, kRate));
    mixInto(out, combustion, v.combustionNoise);
    filterLoop(pops, Biquad::bandpass(2200, 0.8f, kRate));
    mixInto(out, pops, 1.0f);
    if (v.intake > 0) {
        Buffer roar = resonated(intake, 380, 1.2f);
        mixInto(roar, resonated(intake, 1250, 1.6f), 0.6f);
        mixInto(out, roar, v.intake);
        addWhine(out, firing, v.whine);
        mixInto(out, ticks, v.ticks);
    }

    // The exhaust pulses are all positive and leave a constant offset. It is removed first, as it
    // would take up part of the peak and make the saturation lopsided.
    filterLoop(out, Biquad::highpass(28, 0.707f, kRate));
    // Saturation depends on level, so the peak is set to 1 for the drive to mean the same for
    // every voice.
    normalise(out, 1.0f);
    softClip(out, v.drive);
    filterLoop(out, Biquad::lowpass(v.lowpassHz, 0.707f, kRate));
    // Saturating an uneven waveform can bring an offset back, hence the second pass before the
    // final level.
    filterLoop(out, Biquad::highpass(28, 0.707f, kRate));
    normalise(out, 0.89f);
    return out;
}

} // namespace

std::vector<float> engineLoop(EngineEnd end, Throttle throttle, std::uint64_t seed) {
    return renderEngine(voiceFor(end, throttle), seed);
}

std::vector<float> engineMix(const std::vector<float>& front, const std::vector<float>& rear,
                             EngineListener listener) {
    assert(front.size() == rear.size());
    const bool inside = listener == EngineListener::Interior;
    Buffer out(front.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = (inside ? 0.8f : 0.7f) * front[i] + (inside ? 0.6f : 1.0f) * rear[i];
    }
    if (inside) {
        // The cab walls pass the lows and soak up the rest; the cab itself booms.
        filterLoop(out, Biquad::lowpass(420, 0.707f, kRate));
        // The second pass doubles the slope above 420 Hz, from 12 to 24 dB per octave.
        filterLoop(out, Biquad::lowpass(420, 0.707f, kRate));
        filterLoop(out, Biquad::peak(68, 1.2f, 6, kRate));
    } else {
        filterLoop(out, Biquad::lowpass(9000, 0.707f, kRate));
    }
    normalise(out, 0.89f);
    return out;
}

} // namespace cf::synth
