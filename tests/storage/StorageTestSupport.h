#pragma once
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cf::test {

// A fresh folder per test, removed afterwards; the log is muted and emptied so each test
// sees only its own lines.
class StorageTest : public testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Log::takeCaptured();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("cf-storage-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::vector<std::string> takeLogLines() {
        std::vector<std::string> lines;
        std::istringstream in(Log::takeCaptured());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static std::string contentsOf(const std::filesystem::path& path) {
        return readWholeFile(path, 1u << 26).value_or("<missing>");
    }

    static void writeRaw(const std::filesystem::path& path, const std::string& contents) {
        ASSERT_TRUE(writeFileAtomically(path, contents));
    }

    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir_;
};

// What came of a child killed part-way through its work.
struct KilledChild {
    bool forked = false;  // a child ran at all
    bool started = false; // it said it was under way before the kill
    int status = 0;       // as waitpid gives it
};

// A child tells its parent it is under way (see killMidWork); it gives up if nobody listens.
inline void signalUnderWay(int ready) {
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) ::_exit(2);
}

// Forks a child that runs `work(ready)`, which calls signalUnderWay(ready) once its writes are
// on the way and never returns; waits for that, lets `delayUs` pass, and kills the child.
template <class Work> KilledChild killMidWork(Work work, useconds_t delayUs) {
    KilledChild result;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return result;
    const pid_t child = ::fork();
    if (child < 0) return result;
    if (child == 0) {
        ::close(pipeEnds[0]);
        work(pipeEnds[1]);
        ::_exit(0);
    }
    result.forked = true;
    ::close(pipeEnds[1]);
    char byte = 0;
    result.started = ::read(pipeEnds[0], &byte, 1) == 1;
    ::close(pipeEnds[0]);
    ::usleep(delayUs);
    ::kill(child, SIGKILL);
    if (::waitpid(child, &result.status, 0) != child) result.forked = false;
    return result;
}

// Built by appending: `"f" + std::to_string(i)` trips a false -Wrestrict in GCC 12.
inline std::string numberedKey(std::string prefix, size_t i) {
    prefix += std::to_string(i);
    return prefix;
}

// Floats that a text round trip tends to break: tenths, the edges of the normal and
// subnormal ranges, negative zero, and whole numbers past float's exact integer range.
inline std::vector<float> awkwardFloats() {
    return {0.0f,
            -0.0f,
            0.1f,
            -3.75f,
            150000.0f,
            1e-38f,
            std::numeric_limits<float>::denorm_min(),
            1e-40f,
            FLT_MIN,
            FLT_MAX,
            -FLT_MAX,
            16777216.0f,
            16777218.0f,
            static_cast<float>(16777217.0),
            123456792.0f,
            1.0f / 3.0f,
            std::nextafter(1.0f, 2.0f),
            0.3f};
}

} // namespace cf::test
