#pragma once
// Private to cf_audio: building blocks of the clip synthesiser.
// Loops are rendered on a circular buffer: events wrap around the end, filters warm up on the
// loop's tail, slow modulation uses periodic control points, so every loop joins seamlessly.
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace cf::synth::dsp {

using Buffer = std::vector<float>;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;

// Small deterministic generator (splitmix64) so every seed gives the same clip everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // [0, 1)
    float uniform();
    // [-1, 1)
    float bipolar() { return 2 * uniform() - 1; }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    // Roughly normal, mean 0, deviation 1.
    float gaussian();
    bool chance(float probability) { return uniform() < probability; }

private:
    std::uint64_t state_;
};

// Direct-form-I biquad (RBJ cookbook designs); frequencies in Hz at rate `rateHz`.
class Biquad {
public:
    static Biquad lowpass(float cutoffHz, float q, float rateHz);
    static Biquad highpass(float cutoffHz, float q, float rateHz);
    // Unity gain at the centre.
    static Biquad bandpass(float centreHz, float q, float rateHz);
    static Biquad peak(float centreHz, float q, float gainDecibels, float rateHz);

    float process(float x) {
        const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    static Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Runs `filter` over a loop as if it had been playing forever.
void filterLoop(Buffer& loop, Biquad filter);
// Runs `filter` over a one-shot from silence.
void filterOnce(Buffer& sound, Biquad filter);

// A smooth periodic random curve over `length` samples through `points` control values in
// [lo, hi] (cyclic cubic interpolation).
Buffer smoothLoopNoise(Rng& rng, std::size_t length, int points, float lo, float hi);
// White noise in [-1, 1).
Buffer whiteNoise(Rng& rng, std::size_t length);

// Adds `sound` into `loop` starting at `start`, wrapping past the end.
void addWrapped(Buffer& loop, const Buffer& sound, std::size_t start, float gain);
// Adds `sound` into `target` starting at `start`, cut at the end.
void addClipped(Buffer& target, const Buffer& sound, std::size_t start, float gain);

// Phase (cycles) of a tone whose frequency follows `frequencyHz`, nudged so the loop holds a
// whole number of cycles; sin(2 pi phase) then joins seamlessly.
Buffer loopPhase(const Buffer& frequencyHz, float rateHz);

// A decaying sine: amplitude exp(-t / decaySeconds), frequency gliding from startHz to endHz
// over glideSeconds (exponentially).
Buffer decayingSine(float startHz, float endHz, float glideSeconds, float decaySeconds,
                    float lengthSeconds, float rateHz);
// Noise with an attack-free exponential decay.
Buffer noiseBurst(Rng& rng, float decaySeconds, float lengthSeconds, float rateHz);

float rms(const Buffer& samples);
float peak(const Buffer& samples);
void scale(Buffer& samples, float gain);
// Scales to the given peak (no-op on silence).
void normalise(Buffer& samples, float targetPeak);
void softClip(Buffer& samples, float drive);
// Fades the last `seconds` to zero, so a one-shot never ends on a click.
void fadeOut(Buffer& samples, float seconds, float rateHz);

} // namespace cf::synth::dsp
