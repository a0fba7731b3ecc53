#include "common/Keys.h"
#include "flow/SeedHash.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

TEST(SeedHash, MatchesKnownValues) {
    EXPECT_EQ(seedHash("abc"), 1099313834);
    EXPECT_EQ(seedHash(""), static_cast<int32_t>(5381u + 5381u * 1566083941u));
    // An odd count stops after the first unit of the last pair; a NUL stops the scan.
    EXPECT_EQ(seedHash(std::string("ab\0cd", 5)), seedHash("ab"));
    EXPECT_NE(seedHash("abd"), seedHash("abc"));
    // Non-ASCII text hashes its UTF-16 units: "é" is one unit, 0xE9.
    EXPECT_EQ(seedHash("\xC3\xA9"), static_cast<int32_t>((((5381u << 5) + 5381u) ^ 0xE9u) + 5381u * 1566083941u));
}

TEST(SeedHash, SetSeedFeedsTheGlobalGeneratorAndEmptyTextLeavesIt) {
    test::TempDir dir;
    test::GameHarness game(dir.path());
    GameManager& gm = game.gameManager();
    Random& random = game.engine->random();
    gm.garage.setSeed("abc");
    Random expected(1099313834);
    EXPECT_EQ(random.state(), expected.state());
    random.randomInt(0, 10);
    const Random::State before = random.state();
    gm.garage.setSeed("");
    EXPECT_EQ(random.state(), before);
}

} // namespace
} // namespace cf
