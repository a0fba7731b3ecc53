// A mode's tuning file: fields left out or null keep their defaults, a field of the wrong kind
// stops the game with the file and the field named.
#include "common/GameMode.h"
#include "common/ModeSettings.h"
#include "engine/core/Assets.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace cf {
namespace {

TEST(ModeSettingsFile, FieldsLeftOutKeepTheirDefaultsAndWrongOnesAreNamed) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path() / "modes");
    // The expected messages name the file under assets/, not under the temporary folder's real
    // path.
    const std::pair<const char*, const char*> broken[] = {
        {R"({"gravity": "low"})", "assets/modes/race.json: 'gravity' must be a number"},
        {R"({"damage": 1})", "assets/modes/race.json: 'damage' must be true or false"},
        {R"({"name": 3})", "assets/modes/race.json: 'name' must be a text"},
        {R"({"world": "moon"})", "assets/modes/race.json: 'world' names no known choice"},
    };
    ComponentRegistry registry;
    for (auto [text, message] : broken) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is loaded.
        std::ofstream(assets.path() / "modes/race.json") << text;
        // A new Assets for each text keeps anything loaded in the previous round from answering
        // for the rewritten file.
        Assets files(assets.path(), registry);
        try {
            ModeSettings::load(files, Race);
            // Reached only when load did not throw, so a wrong field that slips through fails the
            // test.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const AssetError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    std::ofstream(assets.path() / "modes/race.json") << R"({"gravity": null, "opponent": true, "world": "city"})";
    Assets files(assets.path(), registry);
    const std::optional<ModeSettings> m = ModeSettings::load(files, Race);
    ASSERT_TRUE(m);
    // Compared with a default-built object, so changing the default needs no change here.
    EXPECT_EQ(m->gravity, ModeSettings{}.gravity);
    EXPECT_TRUE(m->opponent);
    EXPECT_EQ(m->world, RunWorld::City);
    // An unknown mode gives an empty result instead of an exception.
    EXPECT_FALSE(ModeSettings::load(files, 99)) << "a number that names no mode";
}

} // namespace
} // namespace cf
