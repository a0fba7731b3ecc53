// The time of day, fog and rain as the first run's stadium shows them.
#include "common/GameMode.h"
#include "common/Selection.h"
#include "engine/components/Environment.h"
#include "support/GameHarness.h"
#include "world/StadiumGenerator.h"
#include "world/WeatherManager.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

// Each test boots a real game into its first stadium, changes the weather through WeatherManager
// or GameManager::applyWeather, then reads the result back from the scene's SceneEnvironment.
class Weather : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the accessors below can dereference
    // without checks.
    void SetUp() override { ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene)); }
    WeatherManager& weather() { return *game.object("GAME_MANAGER")->getComponent<WeatherManager>(); }
    const SceneEnvironment& env() { return game.scene().extension<SceneEnvironment>(); }
    int litBorderLamps() {
        int lit = 0;
        for (const ObjectRef& border : game.gameManager().run.stadium()->borders) lit += border->find("Point Light")->activeSelf();
        return lit;
    }

    // Must stay declared before game: members are built in order and destroyed in reverse, so the
    // directory exists before the harness takes its path and outlives it.
    TempDir dir;
    GameHarness game{dir.path()}; // the first launch runs straight into a stadium
};

TEST_F(Weather, FogTakesTheSkyOfEntryThreeAndItsOwnColour) {
    WeatherManager& w = weather();
    const struct {
        int time;
        bool foggy;
        int sky;
        float sun;
        vec4 fog;
    } cases[] = {
        {0, false, 0, w.lightIntensity[0], w.fogColorColors[0]},
        {0, true, 3, 0, w.fogColorColorsWhenFoggy[0]}, // a foggy day has no sun
        {3, true, 3, w.lightIntensity[3], w.fogColorColorsWhenFoggy[3]},
        {1, false, 1, w.lightIntensity[1], w.fogColorColors[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << (c.foggy ? " foggy" : " clear"));
        w.setTimeOfDay(c.time, c.foggy, 0);
        EXPECT_EQ(env().sky.zenithColour, w.skyboxes[static_cast<size_t>(c.sky)]->zenithColour);
        EXPECT_EQ(env().sun.intensity, c.sun);
        EXPECT_EQ(env().fog.colour, vec3(c.fog));
        // The alpha of the fog colour is expected as the fog's opacity.
        EXPECT_EQ(env().fog.opacity, c.fog.a);
        // Indexed by time, not sky: foggy time 0 shows sky 3 but keeps sunColors[0].
        EXPECT_EQ(env().sun.colour, vec3(w.sunColors[static_cast<size_t>(c.time)]));
    }
    EXPECT_TRUE(env().fog.enabled) << "drawing the fog at all is the scene's own setting";
}

TEST_F(Weather, RainFollowsItsIntensity) {
    weather().setTimeOfDay(1, false, 0.5f);
    EXPECT_FLOAT_EQ(env().rainDropsPerSecond, 0.5f * weather().rainDropsPerSecond);
    // Going from 0.5 to 0 checks that earlier rain is cleared, not just left unset.
    weather().setTimeOfDay(1, false, 0);
    EXPECT_EQ(env().rainDropsPerSecond, 0);
}

TEST_F(Weather, HillRoadsAndCityStreetsTakeABlueMoonAfterSunset) {
    for (const GameMode mode : {Freestyle, HillClimb, City}) {
        selection().gameMode = mode;
        for (int time : {1, 2, 3}) {
            selection().selectedDayTime = time;
            // applyWeather takes mode and time from the selection, so both are set first.
            game.gameManager().applyWeather();
            // Of the nine combinations four are blue: times 2 and 3 in HillClimb and City.
            const bool blue = time >= 2 && mode != Freestyle;
            EXPECT_EQ(env().sun.colour, blue ? vec3(0, 0, 1) : vec3(weather().sunColors[static_cast<size_t>(time)]))
                << mode << " " << time;
        }
    }
}

TEST_F(Weather, DaySwitchesTheBorderLampsOffForGood) {
    // Without a lit lamp at the start, the zero counts below would prove nothing.
    ASSERT_GT(litBorderLamps(), 0) << "the first run is at sunset";
    weather().setTimeOfDay(0, false, 0);
    EXPECT_EQ(litBorderLamps(), 0);
    // Leaving day for time 2 must not relight them.
    weather().setTimeOfDay(2, false, 0);
    EXPECT_EQ(litBorderLamps(), 0);
}

} // namespace
} // namespace cf
