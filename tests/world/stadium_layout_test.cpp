// Golden layouts: a seed text typed in the garage always gives the same procedural stadium.
// The digests below are this game's stadiums for these seeds; a change to them changes what
// players who share a seed drive, so it must be on purpose.
#include "common/Keys.h"
#include "common/Selection.h"
#include "support/GameHarness.h"

#include "world/StadiumGenerator.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

struct Built {
    std::string digest;
    int pieces = 0;
    size_t elements = 0;
};

// A freestyle run in the procedural stadium from a fresh program start, past the first launch.
Built stadiumOf(const std::string& seed) {
    TempDir dir;
    {
        PreferenceStore prefs(dir.path() / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        prefs.save();
    }
    GameHarness game(dir.path());
    selection().selectedStadiumIndex = 1;
    game.gameManager().garage.setSeed(seed);
    game.gameManager().flow.playScene(GameManager::gameplayScene);
    if (!game.runUntilScene(GameManager::gameplayScene)) return {};
    const StadiumGenerator* s = game.gameManager().run.stadium();
    if (!s) return {};
    return {s->layout().text(), s->layout().pieces(), s->currentElements.size()};
}

TEST(StadiumLayout, FixedSeedsGiveTheirGoldenStadiums) {
    struct Golden {
        const char* seed;
        const char* digest;
    };
    for (const Golden g : {Golden{"", "d6bfb61b8013d46e"}, Golden{"abc", "d979eec3666a9f65"},
                          Golden{"Überfahrt ñandú", "9df7bf2ffdf9c27d"}}) {
        SCOPED_TRACE(g.seed);
        const Built b = stadiumOf(g.seed);
        EXPECT_GT(b.pieces, 10);
        EXPECT_EQ(b.digest, g.digest);
    }
}

TEST(StadiumLayout, TheSameSeedRepeatsInOneProgramAndAnotherSeedDiffers) {
    const Built first = stadiumOf("monster"), again = stadiumOf("monster"), other = stadiumOf("monstr");
    EXPECT_EQ(first.digest, again.digest);
    EXPECT_EQ(first.elements, again.elements);
    EXPECT_NE(first.digest, other.digest);
}

} // namespace
} // namespace cf
