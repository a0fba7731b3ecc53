/*
 * Signal-processing steps for building sounds in plain float buffers: generators return a new
 * buffer, mixing functions add one buffer into another, and filters and level changes work in
 * place. Random generators draw from an Rng passed by reference, so the order of calls decides
 * which numbers each one gets. The filter designs share one normalising step, and a Biquad carries
 * its own history, so the filtering functions take it by value and leave the caller's copy
 * unchanged. Loop functions treat the buffer's end as adjoining its start; one-shot functions
 * start from silence and cut at the end.
 */
#include "engine/audio/SynthDsp.h"

#include "engine/audio/Synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace cf::synth::dsp {

std::uint64_t Rng::next() {
    // The increment is odd, so the state passes through all 2^64 values before repeating, whatever
    // the seed.
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is (2^24 - 1) / 2^24
// and rounding can never produce 1.
float Rng::uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24); }

float Rng::gaussian() {
    // Sum of four uniforms: close enough to normal for sound, and cheap.
    const float sum = uniform() + uniform() + uniform() + uniform();
    // Four uniforms have mean 2 and variance 4/12 = 1/3, so multiplying by the square root of 3
    // gives deviation 1. Results stay within about 3.46 of zero.
    return (sum - 2.0f) * 1.7320508f;
}

// Dividing through by a0 lets process() leave that coefficient out. The division is done in double
// and rounded to float once, and the new filter starts with zero history.
Biquad Biquad::normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad f;
    f.b0_ = static_cast<float>(b0 / a0);
    f.b1_ = static_cast<float>(b1 / a0);
    f.b2_ = static_cast<float>(b2 / a0);
    f.a1_ = static_cast<float>(a1 / a0);
    f.a2_ = static_cast<float>(a2 / a0);
    return f;
}

Biquad Biquad::lowpass(float cutoffHz, float q, float rateHz) {
    const double w = 2 * std::numbers::pi * cutoffHz / rateHz;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(float cutoffHz, float q, float rateHz) {
    const double w = 2 * std::numbers::pi * cutoffHz / rateHz;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(float centreHz, float q, float rateHz) {
    const double w = 2 * std::numbers::pi * centreHz / rateHz;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return normalised(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::peak(float centreHz, float q, float gainDecibels, float rateHz) {
    // Divided by 40, not 20, because the gain at the centre works out as a squared: 6 dB gives a =
    // 1.41 and a gain of about 2.
    const double a = std::pow(10.0, gainDecibels / 40.0);
    const double w = 2 * std::numbers::pi * centreHz / rateHz;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    return normalised(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

void filterLoop(Buffer& loop, Biquad filter) {
    // Warm up on the loop's tail: every filter the synthesiser uses rings out (to far below
    // 16-bit resolution) well within a quarter of a second.
    const std::size_t warmUp = std::min(loop.size(), static_cast<std::size_t>(kSynthRateHz / 4));
    // This pass only fills the filter's history and discards its output; the samples must stay
    // unfiltered for the second pass. A loop shorter than the warm-up is run through once in full.
    for (std::size_t i = loop.size() - warmUp; i < loop.size(); ++i) {
        filter.process(loop[i]);
    }
    for (float& x : loop) {
        x = filter.process(x);
    }
}

void filterOnce(Buffer& sound, Biquad filter) {
    for (float& x : sound) {
        x = filter.process(x);
    }
}

Buffer smoothLoopNoise(Rng& rng, std::size_t length, int points, float lo, float hi) {
    assert(points >= 2 && length > 0);
    std::vector<float> knots(static_cast<std::size_t>(points));
    for (float& k : knots) {
        k = rng.range(lo, hi);
    }
    Buffer out(length);
    const std::size_t count = knots.size();
    const auto at = [&](std::size_t j) { return knots[j % count]; };
    for (std::size_t k = 0; k < count; ++k) {
        // Integer bounds tile the buffer without gaps: length 10 with 3 points gives 0-3, 3-6 and
        // 6-10. With more points than samples some spans are empty, and the inner loop then never
        // divides by the zero span.
        const std::size_t begin = k * length / count;
        const std::size_t end = (k + 1) * length / count;
        // Adding count before subtracting 1 keeps the unsigned index from wrapping below zero at k
        // = 0. The last span heads for knot 0, which closes the curve.
        const float p0 = at(k + count - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
        // Catmull-Rom, clamped so the curve never leaves [lo, hi].
        const float c1 = 0.5f * (p2 - p0);
        const float c2 = 0.5f * (2 * p0 - 5 * p1 + 4 * p2 - p3);
        const float c3 = 0.5f * (-p0 + 3 * p1 - 3 * p2 + p3);
        const float span = static_cast<float>(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            const float t = static_cast<float>(i - begin) / span;
            out[i] = std::clamp(p1 + t * (c1 + t * (c2 + t * c3)), lo, hi);
        }
    }
    return out;
}

Buffer whiteNoise(Rng& rng, std::size_t length) {
    Buffer out(length);
    for (float& x : out) {
        x = rng.bipolar();
    }
    return out;
}

void addWrapped(Buffer& loop, const Buffer& sound, std::size_t start, float gain) {
    const std::size_t n = loop.size();
    // The loop must not be empty, since the remainder by zero is undefined. A sound longer than
    // the loop goes round again and overlaps itself.
    std::size_t at = start % n;
    for (float s : sound) {
        loop[at] += gain * s;
        if (++at == n) {
            at = 0;
        }
    }
}

void addClipped(Buffer& target, const Buffer& sound, std::size_t start, float gain) {
    for (std::size_t i = 0; i < sound.size() && start + i < target.size(); ++i) {
        target[start + i] += gain * sound[i];
    }
}

Buffer loopPhase(const Buffer& frequencyHz, float rateHz) {
    double cycles = 0;
    for (float f : frequencyHz) {
        cycles += f / rateHz;
    }
    // For example, 99.6 cycles round to 100, and every frequency is raised by 100 / 99.6, about
    // 0.4%. The minimum of 1 keeps a very low tone from being stretched to a standstill.
    const double whole = std::max(1.0, std::round(cycles));
    const double stretch = cycles > 0 ? whole / cycles : 1.0;
    Buffer phase(frequencyHz.size());
    double p = 0;
    for (std::size_t i = 0; i < phase.size(); ++i) {
        phase[i] = static_cast<float>(p - std::floor(p));
        p += stretch * frequencyHz[i] / rateHz;
    }
    return phase;
}

Buffer decayingSine(float startHz, float endHz, float glideSeconds, float decaySeconds,
                    float lengthSeconds, float rateHz) {
    Buffer out(static_cast<std::size_t>(lengthSeconds * rateHz));
    // A rotating phasor, re-aimed every block as the pitch glides: far cheaper than sin per sample.
    constexpr std::size_t kBlock = 16;
    // The glide is linear in log frequency, so both frequencies must be above zero.
    const double ratio = std::log(endHz / startHz);
    const float decay = std::exp(-1.0f / (decaySeconds * rateHz));
    float re = 1, im = 0, envelope = 1;
    for (std::size_t begin = 0; begin < out.size(); begin += kBlock) {
        const double t = static_cast<double>(begin) / rateHz;
        // The small floor avoids 0 / 0 in the first block when there is no glide; later blocks are
        // then at the end frequency.
        const double glide = std::min(1.0, t / std::max(glideSeconds, 1e-6f));
        const double w = 2 * std::numbers::pi * startHz * std::exp(ratio * glide) / rateHz;
        const auto c = static_cast<float>(std::cos(w));
        const auto s = static_cast<float>(std::sin(w));
        // Repeated rotation lets rounding errors change the phasor's length, so it is brought back
        // to 1 in each block.
        const float length = std::sqrt(re * re + im * im);
        re /= length;
        im /= length;
        for (std::size_t i = begin; i < std::min(begin + kBlock, out.size()); ++i) {
            out[i] = im * envelope;
            const float nextRe = re * c - im * s;
            im = re * s + im * c;
            re = nextRe;
            envelope *= decay;
        }
    }
    return out;
}

Buffer noiseBurst(Rng& rng, float decaySeconds, float lengthSeconds, float rateHz) {
    Buffer out(static_cast<std::size_t>(lengthSeconds * rateHz));
    const float k = std::exp(-1.0f / (decaySeconds * rateHz));
    float envelope = 1;
    for (float& x : out) {
        x = rng.bipolar() * envelope;
        envelope *= k;
    }
    return out;
}

float rms(const Buffer& samples) {
    if (samples.empty()) {
        return 0;
    }
    double sum = 0;
    for (float x : samples) {
        sum += static_cast<double>(x) * x;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

float peak(const Buffer& samples) {
    float p = 0;
    for (float x : samples) {
        p = std::max(p, std::abs(x));
    }
    return p;
}

void scale(Buffer& samples, float gain) {
    for (float& x : samples) {
        x *= gain;
    }
}

void normalise(Buffer& samples, float targetPeak) {
    const float p = peak(samples);
    if (p > 0) {
        scale(samples, targetPeak / p);
    }
}

void softClip(Buffer& samples, float drive) {
    // Dividing by tanh(drive) maps an input of 1 back to 1, so a buffer normalised to peak 1 keeps
    // that peak while its quieter parts are lifted. The drive must not be zero.
    const float norm = 1.0f / std::tanh(drive);
    for (float& x : samples) {
        x = std::tanh(drive * x) * norm;
    }
}

void fadeOut(Buffer& samples, float seconds, float rateHz) {
    const auto n = std::min(samples.size(), static_cast<std::size_t>(seconds * rateHz));
    for (std::size_t i = 0; i < n; ++i) {
        // Counts back from the end: the last sample is multiplied by 0, and the earliest faded one
        // by (n - 1) / n.
        samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
    }
}

} // namespace cf::synth::dsp
