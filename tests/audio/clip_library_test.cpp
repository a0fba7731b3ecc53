/*
 * Checks the synthesised clips by measuring them rather than against stored recordings. Most tests
 * read one shared library through samplesOf, which turns a clip's 16-bit samples back into floats,
 * and then compare levels, steps between samples or a rough brightness. The parameterised tests
 * run once for every name the library lists, so a new clip is covered as soon as it is listed.
 * Other tests cover conversion to 16 bits, unknown names, seeds and engine timing.
 */
#include "engine/audio/ClipLibrary.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

namespace cf {
namespace {

// Built on first use and then shared, so the synthesis is paid for once. Logging is made quiet
// before the build.
const ClipLibrary& library() {
    static const ClipLibrary built = [] {
        Log::setQuiet(true);
        return ClipLibrary::build();
    }();
    return built;
}

// At full scale 1, as the synthesiser made them (to 16 bits).
std::vector<float> samplesOf(std::string_view name) {
    // An unknown name leaves this empty, which callers see as a size of zero.
    std::vector<float> x;
    if (const ClipPtr clip = library().get(name))
        for (std::int16_t s : clip->samples()) x.push_back(s / 32767.0f);
    return x;
}

double rms(const std::vector<float>& x) {
    double sum = 0;
    for (float s : x) {
        sum += double(s) * s;
    }
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

// RMS of the sample-to-sample steps: the scale of a "normal" step inside the clip.
double stepRms(const std::vector<float>& x) {
    // Starts at the second sample, so n samples give n - 1 steps; the step across a loop's join is
    // not counted.
    double sum = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double d = x[i] - x[i - 1];
        sum += d * d;
    }
    return x.size() < 2 ? 0 : std::sqrt(sum / double(x.size() - 1));
}

// A crude brightness: the frequency of the sine with the same step-to-level ratio.
double effectiveHz(const std::vector<float>& x) {
    // For a low sine of frequency f, the step-to-level ratio is about 2 * pi * f / rate, and this
    // solves it for f. A ratio of 0.1 gives about 0.016 of the sample rate. A silent clip would
    // divide by zero.
    return stepRms(x) / rms(x) * synth::kSynthRateHz / (2 * std::numbers::pi);
}

class EveryClip : public testing::TestWithParam<std::string_view> {};

TEST_P(EveryClip, IsAudible) {
    const ClipPtr clip = library().get(GetParam());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), GetParam());
    EXPECT_EQ(clip->sampleRateHz(), synth::kSynthRateHz);
    EXPECT_GT(clip->durationSeconds(), 0.2f);
    const std::vector<float> x = samplesOf(GetParam());
    float peak = 0;
    for (float s : x) peak = std::max(peak, std::abs(s));
    // The peak rules out a clip that is faint throughout, and the RMS below one that is a single
    // spike in silence.
    EXPECT_GT(peak, 0.5f);
    EXPECT_GT(rms(x), 0.05);
}

TEST_P(EveryClip, LoopsJoinSeamlesslyOneShotsDieAway) {
    const std::vector<float>& x = samplesOf(GetParam());
    ASSERT_GT(x.size(), 100u);
    if (ClipLibrary::isLoop(GetParam())) {
        // The step from the last sample back to the first is an ordinary step of the sound.
        EXPECT_LE(std::abs(x.back() - x.front()), 4 * stepRms(x));
        // ...and the level carries on across the join (a swell that failed to wrap would jump).
        const long window = synth::kSynthRateHz / 10;
        // Compares the first and last tenth of a second. The louder may be at most 1.4 times the
        // quieter, whichever end it is on. The clip has to be at least one window long.
        const double head = rms({x.begin(), x.begin() + window});
        const double tail = rms({x.end() - window, x.end()});
        EXPECT_LT(std::max(head, tail) / std::min(head, tail), 1.4);
    } else {
        // A one-shot's last fifth has to be below a tenth of its first fifth's level, and its
        // final sample almost zero, so that stopping there makes no click.
        const std::size_t fifth = x.size() / 5;
        const std::vector<float> head(x.begin(), x.begin() + long(fifth));
        const std::vector<float> tail(x.end() - long(fifth), x.end());
        EXPECT_LT(rms(tail), 0.1 * rms(head));
        EXPECT_LT(std::abs(x.back()), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Library, EveryClip, testing::ValuesIn(ClipLibrary::names()),
                         [](const testing::TestParamInfo<std::string_view>& info) {
                             // The clip's name becomes part of the test's name, so it may hold
                             // only letters, digits and underscores.
                             return std::string(info.param);
                         });

// Out-of-range or broken samples must neither wrap round to the other extreme (a loud click)
// nor reach the mixer.
TEST(AudioClip, KeepsSamplesAs16BitsClampedWithNaNsSilenced) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ClipPtr clip = makeClip("edges", std::vector<float>{0, 0.5f, -0.5f, 1, -1, 1.5f, -7, nan, inf}, 1000);
    // Full scale is 32767 on both sides: 0.5 gives 16383.5, rounded away from zero to 16384, and
    // -7 is clamped to -32767, not -32768. Infinity is silenced like NaN, not clamped. Nine
    // samples at 1000 Hz last 0.009 s.
    const std::vector<std::int16_t> expected{0, 16384, -16384, 32767, -32767, 32767, -32767, 0, 0};
    EXPECT_EQ(clip->samples(), expected);
    EXPECT_FLOAT_EQ(clip->durationSeconds(), 0.009f);
}

TEST(ClipLibrary, UnknownNameIsLoggedNotFatal) {
    // Empties the captured log first, so the name found below can only come from this request.
    Log::takeCaptured();
    EXPECT_EQ(library().get("engine_jet"), nullptr);
    EXPECT_NE(Log::takeCaptured().find("engine_jet"), std::string::npos);
    EXPECT_EQ(library().clips().size(), ClipLibrary::names().size());
}

TEST(ClipLibrary, SeedDecidesTheSound) {
    // The same seed has to give identical samples, and the next seed different ones, in a loop, a
    // background sound and an impact alike.
    const ClipLibrary again = ClipLibrary::build();
    const ClipLibrary other = ClipLibrary::build(ClipLibrary::kDefaultSeed + 1);
    for (std::string_view name : {"engine_rear_off", "crowd", "impact_metal"}) {
        EXPECT_EQ(again.get(name)->samples(), library().get(name)->samples()) << name;
        EXPECT_NE(other.get(name)->samples(), library().get(name)->samples()) << name;
    }
}

TEST(EngineLoops, HoldWholeFiringCyclesAtTheirRpm) {
    // A firing cycle takes two turns of the crank, and 60 / rpm is the seconds per turn. A loop
    // that held part of a cycle would stumble at its join.
    const double cycleSamples = 2 * 60.0 / synth::kEngineLoopRpm * synth::kSynthRateHz;
    for (std::string_view name : {"engine_front_on", "engine_front_off", "engine_rear_on",
                                  "engine_rear_off", "engine_interior", "engine_interior_off",
                                  "engine_exterior"}) {
        const std::vector<float>& x = samplesOf(name);
        const double cycles = double(x.size()) / cycleSamples;
        EXPECT_NEAR(cycles, std::round(cycles), 1e-9) << name;
        // A steady engine repeats itself every firing cycle.
        const auto lag = std::size_t(std::lround(cycleSamples));
        double same = 0;
        double energy = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Multiplies each sample by the one a cycle later, wrapping at the end as playback
            // does. Divided by the energy, an exact repeat gives 1 and unrelated noise about 0, so
            // 0.5 leaves room for some noise.
            same += double(x[i]) * x[(i + lag) % x.size()];
            energy += double(x[i]) * x[i];
        }
        EXPECT_GT(same / energy, 0.5) << name;
    }
}

TEST(ClipCharacter, BrightnessMatchesWhatTheyAre) {
    // The figures are rough, so most checks compare two clips; the fixed limits in Hz are for
    // thumps that must be dull and rain that must be bright.
    const auto hz = [](std::string_view name) { return effectiveHz(samplesOf(name)); };
    EXPECT_LT(hz("engine_interior"), 0.5 * hz("engine_exterior"));
    EXPECT_LT(hz("engine_interior_off"), 0.5 * hz("engine_exterior"));
    EXPECT_LT(hz("engine_interior_off"), hz("engine_interior")) << "lifted off, as outside";
    EXPECT_GT(hz("engine_front_on"), 1.3 * hz("engine_front_off"));
    EXPECT_GT(hz("engine_rear_on"), 1.3 * hz("engine_rear_off"));
    EXPECT_LT(hz("wheel_thump"), 300);
    EXPECT_LT(hz("tyre_impact"), 400);
    EXPECT_GT(hz("impact_metal"), hz("impact_plastic"));
    EXPECT_GT(hz("rain"), 2000);
}

} // namespace
} // namespace cf
