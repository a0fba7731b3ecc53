/*
 * Checks that a folder of number files, one per key, gives back the floats saved in it, and that
 * bad files, keys or values end in a zero or a refusal with a single log line. The tests save and
 * load through the store, and also read or write the files directly, so the text on disk is
 * checked apart from the store's own reading of it. Taking the log lines empties the log, so each
 * count covers just what happened since the last take.
 */
#include "engine/storage/SaveStore.h"

#include "StorageTestSupport.h"

#include <bit>
#include <cmath>

namespace cf::test {
namespace {

using SaveStoreTest = StorageTest;

TEST_F(SaveStoreTest, FloatsSurviveAReloadBitForBit) {
    const std::vector<float> values = awkwardFloats();
    {
        SaveStore store(dir_);
        for (size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(store.save(numberedKey("value.", i), values[i]));
    }
    // A second store on the same folder, opened after the first is gone, so the values must come
    // from the files.
    SaveStore reloaded(dir_);
    for (size_t i = 0; i < values.size(); ++i) {
        const float back = reloaded.load(numberedKey("value.", i));
        // Bits are compared because == would let -0.0 come back as 0.0 unnoticed.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(values[i]))
            << values[i] << " read back as " << back << " from " << contentsOf(dir_ / (numberedKey("value.", i)));
    }
    EXPECT_TRUE(takeLogLines().empty());
}

TEST_F(SaveStoreTest, EachKeyIsOneFileOfShortestNumberText) {
    struct Case {
        float value;
        const char* text;
    };
    SaveStore store(dir_);
    // The edge cases are the sign of negative zero, 2^24 written in plain digits, and 1e-38, which
    // lies below the smallest normal float (about 1.18e-38).
    for (const Case c : {Case{150000.0f, "150000"}, Case{0.1f, "0.1"}, Case{-3.75f, "-3.75"}, Case{0.0f, "0"}, Case{-0.0f, "-0.0"},
                         Case{16777216.0f, "16777216"}, Case{1e-38f, "1e-38"}}) {
        ASSERT_TRUE(store.save("best.distance", c.value));
        EXPECT_EQ(contentsOf(dir_.string() + "/best.distance"), c.text);
    }
    // Seven saves under one key replace each other and leave no second file behind.
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"best.distance"});
}

TEST_F(SaveStoreTest, MissingFileReadsZeroQuietly) {
    SaveStore store(dir_);
    EXPECT_EQ(store.load("never.saved"), 0.0f);
    EXPECT_TRUE(takeLogLines().empty());
}

TEST_F(SaveStoreTest, CorruptFilesReadZeroWithOneLineAndStayUntouched) {
    // Some entries are valid JSON but not a number; 1e39 is a number but exceeds the float range
    // (about 3.4e38). The last would read as 1, but is one byte over the size limit.
    const std::vector<std::string> corrupt = {
        "garbage", "", "null", "[1]", "\"text\"", "{}", "true", "1 2", "NaN", "1e39", "-1e39", "0x10",
        std::string(SaveStore::maxFileBytes, ' ') + "1",
    };
    SaveStore store(dir_);
    const auto path = dir_ / "money";
    for (const std::string& text : corrupt) {
        SCOPED_TRACE(text.substr(0, 20));
        writeRaw(path, text);
        // The second read must log again: a corrupt file is reported on each load, not just the
        // first.
        for (int read = 0; read < 2; ++read) {
            EXPECT_EQ(store.load("money"), 0.0f);
            const auto lines = takeLogLines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];
        }
        EXPECT_EQ(contentsOf(path), text);
    }
}

TEST_F(SaveStoreTest, AcceptsAnyJsonNumberText) {
    struct Case {
        const char* text;
        float value;
    };
    SaveStore store(dir_);
    // Too small is not corrupt: 1e-50 underflows to 0 without a log line. 16777217 is 2^24 + 1,
    // which no float holds, so it rounds to 16777216.
    for (const Case c : {Case{" 42\n", 42.0f}, Case{"1.5e3", 1500.0f}, Case{"-0.25", -0.25f}, Case{"1e-50", 0.0f},
                         Case{"16777217", 16777216.0f}}) {
        SCOPED_TRACE(c.text);
        writeRaw(dir_ / "k", c.text);
        EXPECT_EQ(store.load("k"), c.value);
    }
    EXPECT_TRUE(takeLogLines().empty());
}

TEST_F(SaveStoreTest, RefusesKeysThatLeaveTheFolder) {
    // The store gets a subfolder so that "../outside" names a real file; a load that followed it
    // would return 5 instead of 0.
    const std::filesystem::path folder = dir_ / "saves";
    std::filesystem::create_directory(folder);
    SaveStore store(folder);
    writeRaw(dir_ / "outside", "5");
    // The key with a zero byte needs its length given, or the string would end at "a" and be an
    // ordinary key.
    for (const std::string& key : {std::string(""), std::string("."), std::string(".."), std::string("../outside"),
                                   std::string("a/b"), std::string("a\\b"), std::string("a\0b", 3),
                                   std::string("/tmp/x")}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store.load(key), 0.0f);
        EXPECT_EQ(takeLogLines().size(), 1u);
        EXPECT_FALSE(store.save(key, 1.0f));
        EXPECT_EQ(takeLogLines().size(), 1u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(contentsOf(dir_ / "outside"), "5");
    // Dots alone do not make a key unsafe.
    EXPECT_TRUE(store.save("...", 2.0f));
    EXPECT_EQ(store.load("..."), 2.0f);
}

TEST_F(SaveStoreTest, RefusesNonFiniteValuesAndKeepsTheOldOne) {
    SaveStore store(dir_);
    ASSERT_TRUE(store.save("speed", 7.5f));
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
        EXPECT_FALSE(store.save("speed", bad));
        EXPECT_EQ(takeLogLines().size(), 1u);
    }
    EXPECT_EQ(store.load("speed"), 7.5f);
}

TEST_F(SaveStoreTest, FailedWriteReportsFalseWithOneLine) {
    // Opening a store does not create its folder, so the save has nowhere to write.
    SaveStore store(dir_ / "not-created");
    EXPECT_FALSE(store.save("money", 1.0f));
    const auto lines = takeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not-created"), std::string::npos) << lines[0];
}

} // namespace
} // namespace cf::test
