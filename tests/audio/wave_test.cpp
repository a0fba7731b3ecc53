// Records what the mixer plays through the AL library's wave-file writer, which mixes in real
// time, and checks the recording: sound came out, on the side it should.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cf {
namespace {

struct Recording {
    int channels = 0;
    std::vector<float> frames; // interleaved
};

// Reads a little-endian number of up to four bytes, starting from the highest: the bytes 44 AC
// give 0xAC44, or 44100. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended. The caller must make sure that the bytes exist.
std::uint32_t le(const std::vector<char>& bytes, std::size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    }
    return v;
}

// 16-bit or float WAV, plain or extensible; a data size of 0 (writer not finalised) reads to the end.
std::optional<Recording> readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    Recording r;
    int bits = 0;
    bool isFloat = false;
    // Walks the chunks after the 12-byte RIFF header. A chunk has a four-character id, a four-byte
    // size and then its body.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.data() + at, 4);
        std::size_t size = le(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            std::uint32_t format = le(b, body, 2);
            r.channels = int(le(b, body + 2, 2));
            bits = int(le(b, body + 14, 2));
            if (format == 0xFFFE) {
                // In the extensible form the real format code is in the first two bytes of the
                // sub-format GUID, 24 bytes into the body.
                format = le(b, body + 24, 2);
            }
            isFloat = format == 3;
        } else if (id == "data") {
            if (size == 0 || body + size > b.size()) {
                size = b.size() - body;
            }
            const std::size_t width = std::size_t(bits / 8);
            for (std::size_t i = body; i + width <= body + size; i += width) {
                if (isFloat && bits == 32) {
                    float f;
                    std::memcpy(&f, b.data() + i, 4);
                    r.frames.push_back(f);
                } else if (bits == 16) {
                    // The cast to int16 restores the sign before scaling to -1..1: 0xC000 becomes
                    // -16384 and then -0.5.
                    r.frames.push_back(float(std::int16_t(le(b, i, 2))) / 32768.0f);
                }
            }
            return r.channels > 0 ? std::optional(r) : std::nullopt;
        }
        // Chunks are padded to an even length, so a body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

TEST(WaveRecording, LoopPlaysAudiblyOnTheRightSide) {
    // The process id keeps test runs that overlap from writing the same file.
    const std::string base = "/tmp/cf_audio_wave_" + std::to_string(getpid());
    const std::string wav = base + ".wav";
    {
        std::ofstream conf(base + ".conf");
        conf << "[general]\ndrivers = wave\n[wave]\nfile = " << wav << "\n";
    }
    setenv("ALSOFT_CONF", (base + ".conf").c_str(), 1);
    // This variable would override the driver list in the configuration file. Both settings must
    // be in place before the system opens its device.
    unsetenv("ALSOFT_DRIVERS");
    Log::setQuiet(true);

    const ClipLibrary clips = ClipLibrary::build();
    {
        AudioSystem audio;
        ASSERT_FALSE(audio.silent());
        audio.setListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        AudioSource engine(audio);
        engine.setClip(clips.get("engine_exterior"));
        engine.setLoop(true);
        engine.setSpatial(true);
        engine.setPosition({4, 0, 0}); // to the listener's right in a left-handed world
        engine.play();
        // Waits 30 * 20 ms = 0.6 s of real time; stepping update() alone would leave the writer
        // almost nothing to record.
        for (int frame = 0; frame < 30; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            audio.update(0.02f);
        }
    }
    // Read after the block has destroyed the system, so the writer has closed the file.
    const std::optional<Recording> rec = readWav(wav);
    // Both files are removed before the assertions, since a failing ASSERT leaves the test at
    // once.
    std::remove(wav.c_str());
    std::remove((base + ".conf").c_str());
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->channels, 2);
    // At least a tenth of a second of stereo at 44.1 kHz, 8820 values.
    ASSERT_GT(rec->frames.size(), 2u * 44100 / 10);
    double left = 0;
    double right = 0;
    // Sums the squares of each side, left at even places and right at odd ones.
    for (std::size_t i = 0; i + 1 < rec->frames.size(); i += 2) {
        left += double(rec->frames[i]) * rec->frames[i];
        right += double(rec->frames[i + 1]) * rec->frames[i + 1];
    }
    const double frames = double(rec->frames.size() / 2);
    EXPECT_GT(std::sqrt(right / frames), 0.01);
    // Four times the energy is twice the amplitude.
    EXPECT_GT(right, 4 * left);
}

} // namespace
} // namespace cf
