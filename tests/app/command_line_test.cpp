// The command line turns every bad value into a one-line message, never a quiet default.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace cf {
namespace {

// Takes the words by value because argv points into their storage: the copy stays alive, and must
// not grow, until parseCommandLine returns.
std::optional<CommandLine> parse(std::vector<std::string> words, std::string& error) {
    // Stands where the program's name does in a real argv, ahead of the options.
    words.insert(words.begin(), "crushfield");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(CommandLine, RefusesValuesThatWouldQuietlyMeanSomethingElse) {
    // The lists cover empty, non-finite, negative, fractional and oversized values, missing
    // arguments, an unknown option, and --frames together with --seconds, though each of those is
    // accepted alone.
    const std::vector<std::vector<std::string>> bad = {
        {"--data-dir", ""},         // would fall back to the player's real saves
        {"--report", ""},           {"--seconds", "nan"}, {"--seconds", "inf"}, {"--seconds", "-1"},
        {"--frames", "1e30"},       {"--frames", "1.5"},  {"--width", "1e12"},  {"--width", "10"},
        {"--at", "nan"},            {"--frames", "3", "--seconds", "1"},        {"--at", "2"},
        {"--bogus"},                {"--script"},         {"--fps"},            {"--fps", "0"},
        {"--fps", "2.5"},           {"--fps", "on"},
    };
    for (const auto& words : bad) {
        std::string error;
        EXPECT_FALSE(parse(words, error)) << words.front();
        // A refusal without a message would fail here, even though nothing was parsed.
        EXPECT_FALSE(error.empty()) << words.front();
    }
}

TEST(CommandLine, ReadsEveryOption) {
    std::string error;
    const auto cl = parse({"--headless", "--data-dir", "d", "--frames", "30", "--script", "s", "--report", "r",
                           "--width", "2400", "--height", "1080", "--log", "l", "--fps", "144"},
                          error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->dataDir, "d");
    EXPECT_EQ(cl->frames, 30);
    EXPECT_EQ(cl->width, 2400);
    EXPECT_EQ(cl->height, 1080);
    EXPECT_EQ(cl->log, "l");
    EXPECT_EQ(cl->fps, 144);
    // Leaving --fps out and switching it off are different results: no value against 0. The number
    // 0 itself is refused, as the test above checks.
    EXPECT_EQ(parse({}, error)->fps, std::nullopt); // the settings' rate
    EXPECT_EQ(parse({"--fps", "off"}, error)->fps, 0);
}

} // namespace
} // namespace cf
