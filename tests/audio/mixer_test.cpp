/*
 * Checks the conversion from decibels to gain and the mixer's handling of a parameter, on systems
 * built in Silent mode. A value set in decibels reads back in decibels, clamped at the floor, and
 * masterGain() gives it as a linear factor.
 */
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Decibels.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

TEST(Decibels, MapToGain) {
    // The gain is 10^(dB/20), so -20 gives 0.1. The -79.9 row expects 1.0116e-4, just above the
    // tolerance, so cutting to 0 before -80 would fail.
    const struct {
        float decibels;
        float gain;
    } cases[] = {{0, 1}, {-6, 0.5012f}, {-20, 0.1f}, {6, 1.9953f}, {-79.9f, 1.0116e-4f}, {-80, 0}, {-120, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(decibelsToGain(c.decibels), c.gain, 1e-4f) << c.decibels << " dB";
    }
}

TEST(Mixer, MainVolumeDrivesTheListenerGain) {
    Log::setQuiet(true);
    AudioSystem audio(AudioSystem::Mode::Silent);
    EXPECT_EQ(audio.getMixerParameter("MainVolume"), 0.0f);
    EXPECT_FLOAT_EQ(audio.masterGain(), 1.0f);

    EXPECT_TRUE(audio.setMixerParameter("MainVolume", -6));
    EXPECT_EQ(audio.getMixerParameter("MainVolume"), -6.0f);
    EXPECT_NEAR(audio.masterGain(), 0.5f, 0.01f);

    EXPECT_TRUE(audio.setMixerParameter("MainVolume", -200));
    EXPECT_EQ(audio.getMixerParameter("MainVolume"), -80.0f);
    EXPECT_EQ(audio.masterGain(), 0.0f);
}

TEST(Mixer, RejectsUnknownParametersAndNaN) {
    Log::setQuiet(true);
    AudioSystem audio(AudioSystem::Mode::Silent);
    Log::takeCaptured();
    EXPECT_FALSE(audio.setMixerParameter("MusicVolume", -3));
    EXPECT_NE(Log::takeCaptured().find("MusicVolume"), std::string::npos);
    EXPECT_FALSE(audio.getMixerParameter("MusicVolume"));
    // NaN compares false with both ends of a range, so a plain clamp could let it through. The
    // refused call must leave the old 0 dB.
    EXPECT_FALSE(audio.setMixerParameter("MainVolume", std::nanf("")));
    EXPECT_EQ(audio.getMixerParameter("MainVolume"), 0.0f);
}

} // namespace
} // namespace cf
