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
#include <string>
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
