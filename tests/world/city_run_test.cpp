// Free driving in the generated city, headless on the real gameplay scene: where the truck
// starts, what the report says of the city, and the city's lights by day and at night.
#include "app/Report.h"
#include "common/GameMode.h"
#include "common/Selection.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/PointLightComponent.h"
#include "support/GameHarness.h"
#include "truck/PlayerDriver.h"
#include "world/SimpleCityGenerator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

// Each test gets its own temporary directory and a freshly launched game. Tests call start first,
// since the other helpers work on the generator and the City object of the scene that start leaves
// running.
class CityRun : public ::testing::Test {
protected:
    // From the first launch's run into a city run at `dayTime`.
    void start(int dayTime) {
        // A failed ASSERT leaves only start, not the calling test, so the checks in the test body
        // still run after it.
        ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
        selection().gameMode = City;
        selection().selectedDayTime = dayTime;
        game.gameManager().flow.playScene(GameManager::gameplayScene);
        // The scene asked for has the same name as the one already running, so frames are stepped
        // before waiting; otherwise the wait could be met by the old scene.
        game.step(2);
        ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    }
    GameManager& gm() { return game.gameManager(); }
    SimpleCityGenerator& generator() { return *gm().refs.cityGenerator.get(); }
    // Takes only direct children of City, in child order, and all of them when name is null. The
    // pointers are good until the next rebuild.
    std::vector<GameObject*> blocks(const char* name = nullptr) {
        std::vector<GameObject*> out;
        for (Transform* t : game.scene().find("City")->transform().children())
            if (!name || t->gameObject().name == name) out.push_back(&t->gameObject());
        return out;
    }

    // The city built again from `seed`'s draws, in place of the run's.
    void rebuild(int seed) {
        game.scene().destroy(game.scene().find("City"));
        // City is looked up by name afterwards, so the old one has to be gone before Generate
        // makes its successor.
        game.step();
        // Seeding comes after the step, so draws made during that frame can't shift the sequence
        // Generate sees.
        game.engine->random().seed(seed);
        generator().Generate();
    }
    // Visits each parent before its children and leaves out t itself.
    template <class F> static void forEachBelow(Transform& t, F&& f) {
        for (Transform* child : t.children()) {
            f(child->gameObject());
            forEachBelow(*child, f);
        }
    }

    // Declared before game, which is built from its path and so must also be destroyed first.
    TempDir dir;
    GameHarness game{dir.path()};
};

TEST_F(CityRun, TheTruckStartsAtTheSixteenthSingleBlockAndDrivesOnTheStreets) {
    start(0);
    const std::vector<GameObject*> singles = blocks("CitySector1X1(Clone)");
    ASSERT_GE(singles.size(), 16u);
    // Index 15 is the sixteenth block; the size check above keeps it in range.
    const vec3 startPos = singles[15]->find("STARTPOS")->transform().position();
    EXPECT_EQ(gm().run.cityStartPosition, startPos);
    GameObject& truck = *gm().activeTruck.get();
    EXPECT_LT(glm::distance(truck.transform().position(), startPos), 1.0f);

    while (!gm().run.started) game.step();
    truck.getComponent<PlayerDriver>()->onGas(true);
    game.step(5 * 60);
    const vec3 p = truck.transform().position();
    // Height is left out of the distance, so falling would not count as driving.
    EXPECT_GT(glm::distance(vec2(p.x, p.z), vec2(startPos.x, startPos.z)), 15.0f);
    EXPECT_GT(p.y, 0.0f) << "on the street, not through it";
    EXPECT_LT(p.y, 3.0f);

    const auto report = nlohmann::json::parse(buildReport(*game.engine));
    EXPECT_EQ(report["world"]["cityBlocks"], static_cast<int>(blocks().size()));
    EXPECT_EQ(report["world"]["cityBlocks"], generator().layout().pieces());
    const std::string digest = report["world"]["cityDigest"];
    // Sixteen characters are what a 64-bit value takes in hexadecimal.
    EXPECT_EQ(digest.size(), 16u);

    // The same draws build the same city; other draws another.
    std::vector<uint64_t> digests;
    // Seed 7 comes back after a different city, so equal digests also show that nothing carries
    // over from the build in between.
    for (const int seed : {7, 8, 7}) {
        rebuild(seed);
        digests.push_back(generator().layout().value());
    }
    EXPECT_EQ(digests[0], digests[2]);
    EXPECT_NE(digests[0], digests[1]);
}

TEST_F(CityRun, EveryDrawOfTheGameCityLeavesEnoughSingleBlocksForTheStart) {
    start(0);
    for (int seed = 0; seed < 12; ++seed) {
        rebuild(seed);
        EXPECT_GE(blocks("CitySector1X1(Clone)").size(), 16u) << seed;
    }
}

TEST_F(CityRun, WindowsAndStreetLampsAreLitAtNightOnly) {
    for (const int dayTime : {0, 3}) {
        SCOPED_TRACE(dayTime);
        start(dayTime);
        game.step();
        int litWindows = 0, windows = 0, lampsOn = 0, lamps = 0;
        forEachBelow(game.scene().find("City")->transform(), [&](const GameObject& o) {
            if (o.name == "LitWindows") {
                ++windows;
                // The comparison adds 1 for a window whose first material glows and 0 otherwise.
                litWindows += o.getComponent<MeshRenderer>()->materials[0].emission != vec4(0);
            }
            if (const auto* lamp = o.getComponent<PointLightComponent>()) {
                ++lamps;
                lampsOn += lamp->enabled();
            }
        });
        // Without these minimums a city with no windows or lamps would pass, as 0 equals 0 by day
        // and by night.
        ASSERT_GT(windows, 20);
        ASSERT_GT(lamps, 100);
        EXPECT_EQ(litWindows, dayTime == 3 ? windows : 0);
        EXPECT_EQ(lampsOn, dayTime == 3 ? lamps : 0);
    }
}

} // namespace
} // namespace cf
