// Smash attack from start to end in the generated arena: every block counts, each one smashed
// adds time, and the last one ends the run.
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "support/Drivers.h"
#include "support/GameHarness.h"

#include "engine/components/Rigidbody.h"
#include "engine/ui/Widgets.h"
#include "world/SmashBlock.h"
#include "world/StadiumGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

// Plays one whole run through the game harness and checks the run's own counters and clock.
// Preferences are saved first, then mode and seed are set and the gameplay scene is loaded.
// blocksIn gathers the blocks once they stand. The test then puts the truck in front of one block
// after another, rolls it in and compares the state in gm.run before and after.
std::vector<SmashBlock*> blocksIn(const Scene& scene) {
    std::vector<SmashBlock*> out;
    scene.forEach<SmashBlock>([&](SmashBlock& b) { out.push_back(&b); });
    return out;
}

TEST(SmashAttack, BlocksAreCountedEachSmashAddsTimeAndTheLastEndsTheRun) {
    TempDir dir;
    {
        // The inner scope closes the store before the harness opens the same folder.
        PreferenceStore prefs(dir.path() / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        prefs.save();
    }
    GameHarness game(dir.path());
    selection().gameMode = SmashAttack;
    game.gameManager().garage.setSeed("smash");
    game.gameManager().flow.playScene(GameManager::gameplayScene);
    ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    GameManager& gm = game.gameManager();
    while (!gm.run.started) game.step();
    game.step(2 * 60); // every block armed
    const std::vector<SmashBlock*> blocks = blocksIn(game.scene());
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(gm.run.complessiveSmashBoxes, static_cast<int>(blocks.size()));
    EXPECT_EQ(gm.refs.complessiveSmashBoxesTXT->text, std::to_string(blocks.size()));

    GameObject& truck = *gm.activeTruck.get();
    auto& controller = *truck.getComponent<MonsterTruckController>();
    // An ObjectRef turns false once its object is destroyed, while the raw pointers in blocks do
    // not. After this loop only the size of blocks is used.
    std::vector<ObjectRef> left;
    for (SmashBlock* b : blocks) left.emplace_back(&b->gameObject());
    int smashed = 0;
    for (const ObjectRef& block : left) {
        if (!block) continue; // fell and broke with one below it
        SCOPED_TRACE(smashed);
        // Eight metres short of the block, facing it, rolling at it.
        const vec3 at = block->transform().position();
        // The offset is about 7.66 m in x and 2.30 m in z, so a block at (50, 50) is approached
        // from (57.66, 52.30).
        const vec3 from = vec3(at.x, 1.5f, at.z) + glm::normalize(vec3(1, 0, 0.3f)) * 8.0f;
        truck.transform().setPosition(from);
        const vec3 towards = at - from;
        truck.transform().setEulerAngles(vec3(0, glm::degrees(std::atan2(towards.x, towards.z)), 0));
        game.step();
        controller.chassis()->setVelocity(truck.transform().forward() * 8.0f);
        const float clockBefore = gm.run.timerTime;
        const int before = gm.run.destroiedSmashBoxes;
        // At most three seconds of frames, fewer when the block goes sooner.
        for (int i = 0; i < 180 && block; ++i) game.step();
        EXPECT_FALSE(block) << "the truck drove through it unharmed";
        EXPECT_GT(gm.run.destroiedSmashBoxes, before);
        // One block must leave the clock no more than 0.5 s lower, two at least 2.5 s higher: the
        // drive may take 3 s, with half a second to spare.
        EXPECT_GT(gm.run.timerTime, clockBefore + 3 * static_cast<float>(gm.run.destroiedSmashBoxes - before) - 3.5f)
            << "three seconds per block, less the time spent";
        // Taken from the run and not counted here, as one hit can break several blocks.
        smashed = gm.run.destroiedSmashBoxes;
        if (gm.run.ended) break;
    }
    EXPECT_EQ(smashed, static_cast<int>(blocks.size()));
    EXPECT_EQ(gm.run.smashedBlockPosition.size(), blocks.size());
    EXPECT_TRUE(gm.run.ended) << "the last block ends the run";
}

} // namespace
} // namespace cf
