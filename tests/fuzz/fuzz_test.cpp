// A bounded, seeded fuzz pass: mutated saves, scripts and asset files run through the real
// binary's loaders and its first frames. Each case must end cleanly with its documented
// status (0, or 2 for a refused script, 1 for broken data) and a message; never a signal.
#include "common/Keys.h"
#include "support/GameHarness.h"
#include "support/RunGame.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <random>

namespace cf {
namespace {

using test::GameExit;
using test::TempDir;

// Each of the three tests starts the game this many times, so the run time grows with it. The loop
// index never enters the generator, so a larger count keeps the earlier cases and adds new ones
// after them.
constexpr int casesPerKind = 100;
// The loaders all run at start; a few frames more reach the garage's set-up.
const std::vector<std::string> shortRun = {"--frames", "12"};

// Seeded edits that keep a file close enough to valid to get past the first check.
class Mutator {
public:
    // A fixed seed gives the same sequence of numbers on every run, so a failing case number can
    // be run again.
    explicit Mutator(unsigned seed) : rng_(seed) {}

    // Works on its own copy and applies one to four edits in turn, so a later edit can hit what an
    // earlier one inserted. The result can equal the input, since some edits change nothing.
    std::string mutate(std::string text) {
        const int edits = 1 + pick(4);
        for (int i = 0; i < edits; ++i) edit(text);
        return text;
    }
    // Returns an index from 0 to n - 1. For n == 0 it returns 0 without a draw, which avoids a
    // division by zero.
    size_t pick(size_t n) { return n == 0 ? 0 : rng_() % n; }

private:
    // Makes one of five edits: change a byte, erase a stretch, insert a token, copy a piece of the
    // text elsewhere, or cut the end off. The position may equal the length: in a 10-byte text,
    // position 10 erases nothing and inserts at the end, while the byte change moves back to 9.
    void edit(std::string& t) {
        // Besides JSON punctuation and script words these hold edge values: 1e39 and 1e308 exceed
        // a float, 9999999999 and -2147483649 exceed 32-bit integers, \xff is never valid UTF-8,
        // and the doubled backslash inserts a JSON escape rather than a NUL byte.
        static const char* const tokens[] = {"{", "}", "[", "]", "\"", ",", ":", "-", "0", "1e39", "-1e39", "1e308",
                                             "NaN", "null", "true", "9999999999", "-2147483649", "\\u0000", "../",
                                             "/", " ", "\n", "#", "\xff", "call ", "tap ", "GAME_MANAGER/GameManager."};
        const size_t at = pick(t.size() + 1);
        switch (pick(5)) {
        // The mask is 1 to 255, never 0, so the chosen byte always changes.
        case 0: if (!t.empty()) t[std::min(at, t.size() - 1)] ^= static_cast<char>(1 + pick(255)); break;
        case 1: t.erase(at, pick(16)); break;
        case 2: t.insert(at, tokens[pick(std::size(tokens))]); break;
        case 3: t.insert(at, t.substr(pick(t.size() + 1), pick(64))); break;
        // Cuts in only a quarter of these draws, about one edit in twenty, because a cut throws
        // away the rest of the file and with it what other edits could reach.
        default: if (pick(4) == 0) t.resize(at); break;
        }
    }
    std::minstd_rand rng_;
};

// A file that can't be opened reads as empty text; a missing report then fails the is_object check
// below.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the text is on disk before the game
// starts.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class Fuzz : public ::testing::Test {
protected:
    GameExit run(const std::vector<std::string>& args, const std::filesystem::path& assets = {}) {
        return test::runGame(args, dir.path() / "stderr.txt", assets);
    }
    // Emptied for each case, so files left by one run can't change the outcome of the next.
    std::filesystem::path freshData() {
        const auto data = dir.path() / "data";
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        return data;
    }
    TempDir dir;
};

// Saves of every kind, mutated: the game always starts, and the two money copies agree.
TEST_F(Fuzz, MutatedSavesNeverStopTheGameAndTheCopiesAgree) {
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"preferences.json", R"({"floats": {"thisIsNotPlayerMoney": 150000, "MainVolume": 0.2},
            "ints": {"FirstEverLogin": 1, "FirstTruck": 1, "selectedTruck": 3}, "strings": {}})"},
        {keys::money, "150000"},
        {keys::truckOwned(3), "1"},
        {"transaction.journal", R"({"saves": {"vexor.crashCounter": 149000, "vexor.crashID4": 1},
            "prefFloats": {"thisIsNotPlayerMoney": 149000}, "prefInts": {"FirstTruck": 1}})"},
    };
    Mutator mutator(1001);
    for (int i = 0; i < casesPerKind; ++i) {
        SCOPED_TRACE(i);
        const auto data = freshData();
        // Each file is mutated with an even chance, so damaged files meet intact ones, such as a
        // broken journal beside valid money.
        for (const auto& [name, text] : seeds) writeText(data / name, mutator.pick(2) ? mutator.mutate(text) : text);
        const auto report = dir.path() / "report.json";
        std::vector<std::string> args = {"--data-dir", data.string(), "--report", report.string()};
        args.insert(args.end(), shortRun.begin(), shortRun.end());
        const GameExit e = run(args);
        ASSERT_TRUE(test::endedCleanly(e)) << "signal " << e.signal << "\n" << e.errors;
        ASSERT_EQ(e.status, 0) << e.errors;
        // Parsing without exceptions turns bad JSON into a discarded value, which is no object, so
        // the case fails by assertion.
        const nlohmann::json r = nlohmann::json::parse(readText(report), nullptr, false);
        ASSERT_TRUE(r.is_object());
        EXPECT_EQ(r["wallet"]["display"], r["wallet"]["authoritative"]);
    }
}

TEST_F(Fuzz, MutatedScriptsRunOrAreRefusedWithALine) {
    // Covers the script's different commands, the last at 2.9 seconds, so the 3-second run reaches
    // every line of an unchanged script.
    const std::string seed = "0.5 tap playBtn\n1 call GAME_MANAGER/GameManager.setGameMode 2\n"
                             "1.2 call GAME_MANAGER/GameManager.truckSelector -1\n1.5 key space down\n"
                             "2 axis Horizontal 0.5\n2.2 axis Horizontal release\n2.5 press gas\n2.7 release gas\n"
                             "2.8 set \"Seed\" 12345\n2.9 call GAME_MANAGER/GameManager.setRain 0.5\n";
    const auto script = dir.path() / "script.txt";
    Mutator mutator(2002);
    for (int i = 0; i < casesPerKind; ++i) {
        SCOPED_TRACE(i);
        writeText(script, mutator.mutate(seed));
        const GameExit e = run({"--data-dir", freshData().string(), "--script", script.string(), "--seconds", "3"});
        ASSERT_TRUE(test::endedCleanly(e)) << "signal " << e.signal << "\n" << readText(script) << "\n" << e.errors;
        ASSERT_TRUE(e.status == 0 || e.status == 2) << e.status << "\n" << e.errors;
        if (e.status == 2) {
            EXPECT_NE(e.errors.find("crushfield: "), std::string::npos) << e.errors;
        }
    }
}

TEST_F(Fuzz, MutatedAssetsRunOrStopWithTheFileNamed) {
    const auto source = std::filesystem::path(CRUSHFIELD_SOURCE_DIR) / "assets";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(std::filesystem::relative(entry.path(), source));
    // Directory iteration has no fixed order; sorting makes the same seed pick the same files on
    // each machine.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    const auto assets = dir.path() / "assets";
    // Copied once; each case damages one file in the copy and restores it from the source
    // afterwards, so a failure points to a single file.
    test::copyAssets(assets);
    Mutator mutator(3003);
    for (int i = 0; i < casesPerKind; ++i) {
        const std::filesystem::path& file = files[mutator.pick(files.size())];
        SCOPED_TRACE(std::to_string(i) + " " + file.string());
        writeText(assets / file, mutator.mutate(readText(source / file)));
        std::vector<std::string> args = {"--data-dir", freshData().string()};
        args.insert(args.end(), shortRun.begin(), shortRun.end());
        const GameExit e = run(args, assets);
        ASSERT_TRUE(test::endedCleanly(e)) << "signal " << e.signal << "\n" << e.errors;
        ASSERT_TRUE(e.status == 0 || e.status == 1) << e.status << "\n" << e.errors;
        if (e.status == 1) {
            EXPECT_NE(e.errors.find("crushfield: assets/"), std::string::npos) << e.errors;
        }
        writeText(assets / file, readText(source / file));
    }
}

} // namespace
} // namespace cf
