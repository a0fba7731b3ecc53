// With no usable sound device the system falls back to silent running on its own.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace cf {
namespace {

TEST(NoDevice, RunsSilentAndSaysSo) {
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    unsetenv("ALSOFT_CONF");
    Log::setQuiet(true);
    Log::takeCaptured();
    AudioSystem audio;
    EXPECT_TRUE(audio.silent());
    EXPECT_NE(Log::takeCaptured().find("no sound device, running silent"), std::string::npos);

    AudioSource source(audio);
    source.setClip(makeClip("blip", std::vector<float>(500, 0.2f), 1000));
    source.play();
    audio.update(0.4f);
    EXPECT_TRUE(source.isPlaying());
    audio.update(0.2f);
    EXPECT_FALSE(source.isPlaying());
}

} // namespace
} // namespace cf
