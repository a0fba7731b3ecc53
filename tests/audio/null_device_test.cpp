// Runs against the AL library's silent "null" device: every call goes to a real device.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace cf {
namespace {

// The environment belongs to the whole process, so the driver is chosen once, before the suite's
// first test opens a system.
class NullDevice : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Read once, when the AL library first opens a device.
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("ALSOFT_CONF");
        Log::setQuiet(true);
    }
};

TEST_F(NullDevice, PlaysClipsWithoutErrors) {
    const ClipLibrary clips = ClipLibrary::build();
    Log::takeCaptured();
    {
        AudioSystem audio;
        ASSERT_FALSE(audio.silent());
        EXPECT_TRUE(audio.hasReverb());
        audio.preload(clips.get("engine_rear_on"));
        audio.setListener({0, 1, 0}, {0, 0, 1}, {0, 1, 0});
        audio.setMixerParameter("MainVolume", -6);
        // The listener at (0, 1, 0) is 1 from the zone's centre, inside the inner distance of 10,
        // so the send read below is the full 1.0.
        audio.addReverbZone({{0, 0, 0}, 10, 20, ReverbPreset::Arena, true});

        AudioSource engine(audio);
        engine.setClip(clips.get("engine_rear_on"));
        engine.setLoop(true);
        engine.setSpatial(true);
        engine.setPosition({3, 0, 4});
        engine.setDistanceRange(2, 80);
        engine.setRolloff(Rolloff::Linear);
        engine.setPitch(1.7f);
        engine.setVolume(0.8f);
        engine.play();
        EXPECT_TRUE(engine.isPlaying());

        AudioSource crowd(audio);
        crowd.setClip(clips.get("crowd"));
        crowd.setLoop(true);
        crowd.play();
        crowd.pause();
        EXPECT_TRUE(crowd.isPaused());
        EXPECT_FALSE(crowd.isPlaying());
        // Seeks while the source is paused, which must raise no AL error either.
        crowd.setTime(2.0f);

        audio.playClipAtPoint(clips.get("impact_metal"), {-2, 0, 1}, 0.7f);
        EXPECT_EQ(audio.activeOneShots(), 1);
        audio.update(0.016f);
        EXPECT_FLOAT_EQ(audio.reverbSend(), 1.0f);
        audio.setReverbZonesEnabled(false);
        audio.update(0.016f);

        // The engine loop is still playing here. AL refuses a new buffer on a playing or paused
        // source, so setClip has to stop it first or the log check below finds an error.
        engine.setClip(clips.get("engine_rear_off"));
        engine.play();
        EXPECT_TRUE(engine.isPlaying());
        engine.stop();
        EXPECT_FALSE(engine.isPlaying());
    }
    // Read after the block has closed, so errors raised while tearing down count too. The sources
    // are declared after the system and are therefore destroyed before it.
    const std::string log = Log::takeCaptured();
    EXPECT_EQ(log.find("AL error"), std::string::npos) << log;
    EXPECT_EQ(log.find("running silent"), std::string::npos) << log;
    EXPECT_EQ(log.find("alive"), std::string::npos) << log;
}

// The library's clips give their samples to the device: they still play for as long as they
// did, and a clip handed to a device that is gone falls silent instead of failing.
TEST_F(NullDevice, ClipsMovedToTheDeviceStillPlay) {
    ClipLibrary clips = ClipLibrary::build();
    const float crowdSeconds = clips.get("crowd")->durationSeconds();
    {
        AudioSystem audio;
        ASSERT_FALSE(audio.silent());
        clips.handOver(audio);
        for (const auto& [name, clip] : clips.clips()) EXPECT_TRUE(clip->samples().empty()) << name;
        // With the samples gone the length can no longer be counted from them, so it has to be
        // kept apart from them.
        EXPECT_FLOAT_EQ(clips.get("crowd")->durationSeconds(), crowdSeconds);

        AudioSource crowd(audio);
        crowd.setClip(clips.get("crowd"));
        crowd.play();
        EXPECT_TRUE(crowd.isPlaying());
        crowd.setTime(crowdSeconds - 0.5f);
        // The device may play on between the seek and the read, hence the tolerance of 10 ms.
        EXPECT_NEAR(crowd.time(), crowdSeconds - 0.5f, 0.01f);
        audio.playClipAtPoint(clips.get("impact_metal"), {1, 0, 0});
        EXPECT_EQ(audio.activeOneShots(), 1);
        crowd.stop();
    }
    Log::takeCaptured();
    // The first system is gone by now, yet the clips were handed to it. play() has to notice that
    // the owner differs and log it.
    AudioSystem later;
    AudioSource crowd(later);
    crowd.setClip(clips.get("crowd"));
    crowd.play();
    EXPECT_NE(Log::takeCaptured().find("belongs to another sound system"), std::string::npos);
}

// The first system holds the device for as long as it lives. A second one still constructs, but
// runs silent and gives the reason in the log.
TEST_F(NullDevice, OnlyOneSystemHoldsTheDevice) {
    AudioSystem first;
    ASSERT_FALSE(first.silent());
    Log::takeCaptured();
    AudioSystem second;
    EXPECT_TRUE(second.silent());
    EXPECT_NE(Log::takeCaptured().find("another AudioSystem"), std::string::npos);
}

} // namespace
} // namespace cf
