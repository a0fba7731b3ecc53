/*
 * Pins down how sources, one-shots and reverb zones behave when no device does the playing. In
 * Silent mode the playback clock moves by the seconds passed to update(), so the tests step time
 * by hand and compare exact positions without waiting. Most of them share a fixture with its own
 * silent system and a one-second clip, which makes clip time and fractions of the clip the same
 * number. Reverb results are likewise read after an update(), which follows a change of listener
 * or zone.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace cf {
namespace {

// One second of a quiet tone at 1 kHz.
ClipPtr oneSecondClip() { return makeClip("beep", std::vector<float>(1000, 0.1f), 1000); }

// gtest builds a new fixture object for each test, so one-shots and zones left by one test do not
// reach the next.
class SilentAudio : public testing::Test {
protected:
    SilentAudio() { Log::setQuiet(true); }
    AudioSystem audio{AudioSystem::Mode::Silent};
};

// Uses no fixture, because the log has to be emptied before the system is constructed for its
// start-up message to be counted.
TEST(SilentAudioLog, SaysOnceThatItRunsSilent) {
    Log::setQuiet(true);
    Log::takeCaptured();
    AudioSystem audio(AudioSystem::Mode::Silent);
    AudioSource source(audio);
    source.setClip(oneSecondClip());
    source.play();
    audio.update(0.1f);
    const std::string log = Log::takeCaptured();
    EXPECT_TRUE(audio.silent());
    EXPECT_FALSE(audio.hasReverb());
    const auto first = log.find("running silent");
    ASSERT_NE(first, std::string::npos) << log;
    // Searches again from one character past the first hit, so a second message from play() or
    // update() would be found.
    EXPECT_EQ(log.find("running silent", first + 1), std::string::npos) << log;
}

TEST_F(SilentAudio, SourceKeepsEverySetting) {
    AudioSource source(audio);
    const ClipPtr clip = oneSecondClip();
    source.setClip(clip);
    source.setLoop(true);
    source.setVolume(0.25f);
    source.setPitch(1.5f);
    source.setMute(true);
    source.setSpatial(true);
    source.setPosition({1, 2, 3});
    source.setDistanceRange(4, 40);
    source.setRolloff(Rolloff::Linear);
    source.play();

    EXPECT_EQ(source.clip(), clip);
    EXPECT_TRUE(source.loop());
    EXPECT_FLOAT_EQ(source.volume(), 0.25f);
    EXPECT_FLOAT_EQ(source.pitch(), 1.5f);
    EXPECT_TRUE(source.mute());
    EXPECT_TRUE(source.spatial());
    EXPECT_EQ(source.position(), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(source.minDistance(), 4);
    EXPECT_FLOAT_EQ(source.maxDistance(), 40);
    EXPECT_EQ(source.rolloff(), Rolloff::Linear);
    EXPECT_TRUE(source.isPlaying());
}

// Three ways of handling bad input: a volume of 3 is clamped to 1, pitches of 0 and -1 are ignored
// so that 1 stays, and a maximum distance of 2 below the minimum of 10 is raised to 10.
TEST_F(SilentAudio, RejectsBadSettingsAndKeepsTheOldOnes) {
    AudioSource source(audio);
    source.setVolume(3);
    EXPECT_FLOAT_EQ(source.volume(), 1);
    source.setPitch(0);
    source.setPitch(-1);
    EXPECT_FLOAT_EQ(source.pitch(), 1);
    source.setDistanceRange(10, 2);
    EXPECT_FLOAT_EQ(source.maxDistance(), 10);
    source.play(); // no clip
    EXPECT_FALSE(source.isPlaying());
    EXPECT_NE(Log::takeCaptured().find("setClip"), std::string::npos);
}

// Also for a clip the silent system took over, which keeps its length but drops its samples.
TEST_F(SilentAudio, NonLoopingClipEndsWhenItsLengthHasPlayed) {
    const ClipPtr taken = audio.takeOver(oneSecondClip());
    EXPECT_TRUE(taken->samples().empty());
    for (const ClipPtr& clip : {oneSecondClip(), taken}) {
        AudioSource source(audio);
        source.setClip(clip);
        source.play();
        audio.update(0.6f);
        EXPECT_TRUE(source.isPlaying());
        EXPECT_NEAR(source.time(), 0.6f, 1e-4f);
        // The clock reaches 0.6 + 0.5 = 1.1 s, past the one-second length. Ending by itself also
        // rewinds, so time() reads 0 and not 1.
        audio.update(0.5f);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(source.time(), 0);
    }
}

TEST_F(SilentAudio, PitchScalesThePlaybackClock) {
    AudioSource source(audio);
    source.setClip(oneSecondClip());
    source.play();
    audio.update(0.25f);
    source.setPitch(2); // the remaining 0.75 s of clip now take 0.375 s
    audio.update(0.3f);
    EXPECT_TRUE(source.isPlaying());
    // 0.25 + 0.3 * 2 = 0.85. The pitch applies to steps taken after the change; scaling the whole
    // elapsed 0.55 s would give 1.1 and end the clip too early.
    EXPECT_NEAR(source.time(), 0.85f, 1e-4f);
    audio.update(0.1f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SilentAudio, LoopingClipWrapsAndNeverEnds) {
    AudioSource source(audio);
    source.setClip(oneSecondClip());
    source.setLoop(true);
    source.play();
    // A single update may cover several passes: 2.25 s is two full passes and 0.25 s of the third.
    audio.update(2.25f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.25f, 1e-4f);
    source.setLoop(false); // the current pass finishes, then it stops
    audio.update(0.5f);
    EXPECT_TRUE(source.isPlaying());
    // The pass stood at 0.25 + 0.5 = 0.75, and 0.3 more crosses the end at 1.0.
    audio.update(0.3f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SilentAudio, PauseHoldsThePlaceStopRewinds) {
    AudioSource source(audio);
    source.setClip(oneSecondClip());
    source.play();
    audio.update(0.4f);
    source.pause();
    audio.update(5.0f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    EXPECT_NEAR(source.time(), 0.4f, 1e-4f);
    // play() means three things in this test: after a pause it resumes from 0.4, after a stop it
    // starts at the place given by setTime, and on a playing source it goes back to 0.
    source.play();
    audio.update(0.1f);
    EXPECT_NEAR(source.time(), 0.5f, 1e-4f);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0);
    source.setTime(0.7f);
    source.play();
    audio.update(0.2f);
    EXPECT_NEAR(source.time(), 0.9f, 1e-4f);
    source.play(); // playing again restarts
    EXPECT_NEAR(source.time(), 0.0f, 1e-4f);
}

TEST_F(SilentAudio, OneShotsArePooledAndReclaimed) {
    const ClipPtr clip = oneSecondClip();
    // Asks for four more than the pool holds. The count must stop at kMaxOneShots, and 1.1 s later
    // the one-second clips have ended and given their slots back.
    for (int i = 0; i < AudioSystem::kMaxOneShots + 4; ++i) {
        audio.playClipAtPoint(clip, {float(i), 0, 0}, 0.5f);
    }
    EXPECT_EQ(audio.activeOneShots(), AudioSystem::kMaxOneShots);
    audio.update(1.1f);
    EXPECT_EQ(audio.activeOneShots(), 0);
    audio.playClipAtPoint(nullptr, {0, 0, 0});
    EXPECT_EQ(audio.activeOneShots(), 0);
}

TEST_F(SilentAudio, ReverbFollowsTheListenersDistanceToEnabledZones) {
    ReverbZone arena;
    arena.position = {0, 0, 0};
    arena.minDistance = 10;
    arena.maxDistance = 20;
    arena.preset = ReverbPreset::Arena;
    const ReverbZoneId id = audio.addReverbZone(arena);
    ReverbZone garage = arena;
    garage.position = {100, 0, 0};
    garage.preset = ReverbPreset::Garage;
    audio.addReverbZone(garage);

    // The send falls linearly between the two distances, (max - d) / (max - min). At 15 from the
    // arena it is (20 - 15) / 10 = 0.5; at x = 88 the garage is 12 away, which gives 0.8. Beyond
    // the outer distance there is no preset.
    const struct {
        glm::vec3 listener;
        float send;
        std::optional<ReverbPreset> preset;
    } cases[] = {
        {{0, 0, 5}, 1.0f, ReverbPreset::Arena},
        {{0, 0, 15}, 0.5f, ReverbPreset::Arena},
        {{0, 0, 25}, 0.0f, std::nullopt},
        {{88, 0, 0}, 0.8f, ReverbPreset::Garage},
    };
    for (const auto& c : cases) {
        audio.setListener(c.listener, {0, 0, 1}, {0, 1, 0});
        audio.update(0.016f);
        EXPECT_NEAR(audio.reverbSend(), c.send, 1e-5f) << c.listener.z;
        EXPECT_EQ(audio.activeReverbPreset(), c.preset);
    }

    // The listener stands at the arena's centre, where the send would be 1, so the zeros below
    // come from the switches and not from distance.
    audio.setListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    audio.setReverbZonesEnabled(false);
    audio.update(0.016f);
    EXPECT_EQ(audio.reverbSend(), 0);
    audio.setReverbZonesEnabled(true);
    arena.enabled = false;
    // Editing the local struct is not enough; setReverbZone passes the change on under the zone's
    // id.
    audio.setReverbZone(id, arena);
    audio.update(0.016f);
    EXPECT_EQ(audio.reverbSend(), 0);
    audio.removeReverbZone(id);
    EXPECT_EQ(audio.reverbZone(id), nullptr);
}

// The match is case-sensitive, and an unknown name gives nullopt instead of a default preset.
TEST(ReverbPresetNames, ParseKnownNamesOnly) {
    EXPECT_EQ(reverbPresetFromName("arena"), ReverbPreset::Arena);
    EXPECT_EQ(reverbPresetFromName("garage"), ReverbPreset::Garage);
    EXPECT_EQ(reverbPresetFromName("Arena"), std::nullopt);
    EXPECT_EQ(reverbPresetFromName(""), std::nullopt);
}

} // namespace
} // namespace cf
