// The game started with hostile input: each case ends with a clear message and its status,
// never a signal, and touches nothing it must not.
#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/components/VirtualCamera.h"
#include "engine/core/Operations.h"
#include "engine/storage/AtomicFile.h"
#include "support/GameHarness.h"
#include "support/RunGame.h"
#include "ui/CameraManager.h"
#include "world/StadiumGenerator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sys/stat.h>

namespace cf {
namespace {

using test::GameExit;
using test::TempDir;

// Gives each test its own temporary folder for scripts, saves, reports and altered assets, and
// runs the game as a process of its own, so a crash shows up as a signal in the result rather than
// ending the tests.
class HostileInput : public ::testing::Test {
protected:
    std::filesystem::path file(const std::string& name, const std::string& contents) {
        const auto path = dir.path() / name;
        std::ofstream(path) << contents;
        return path;
    }
    // The data folder goes in front of the test's own arguments, which keeps saves inside the
    // temporary folder. Every run is checked for a clean end here; the exit status is left to the
    // caller, as it differs by case.
    GameExit run(std::vector<std::string> args, const std::filesystem::path& assets = {}) {
        args.insert(args.begin(), {"--data-dir", (dir.path() / "data").string()});
        const GameExit e = test::runGame(args, dir.path() / "stderr.txt", assets);
        EXPECT_TRUE(test::endedCleanly(e)) << "signal " << e.signal << "\n" << e.errors;
        return e;
    }
    // Parses with exceptions off: a missing or broken report gives a discarded value, which is not
    // an object, so the caller's expectation fails instead of the test throwing.
    nlohmann::json report() {
        std::ifstream in(dir.path() / "report.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
    // Overwrites one file in a copy of the assets, so the real assets stay as they are. The folder
    // of `relative` has to exist in that copy.
    std::filesystem::path assetsWith(const std::string& relative, const std::string& contents) {
        const auto assets = dir.path() / "assets";
        test::copyAssets(assets);
        std::ofstream(assets / relative) << contents;
        return assets;
    }

    TempDir dir;
};

// Garage operations in the middle of a run replace or destroy the player's truck while its
// cameras follow it.
TEST_F(HostileInput, GarageOperationsDuringARunAreSafe) {
    // The first call ends the run, the second asks for a garage truck and the third leaves the
    // selector, each at an uneven time. All three fall inside the 30 seconds of the run, which
    // leaves over four seconds for trouble to show after the last.
    const auto script = file("garage-in-run.txt", "5.11 call GAME_MANAGER/GameManager.startEndRoutine\n"
                                                  "14.21 call GAME_MANAGER/GameManager.initiateActiveTruckForGarage 1\n"
                                                  "25.33 call GAME_MANAGER/GameManager.leaveTruckSelector\n");
    const GameExit e = run({"--script", script.string(), "--seconds", "30"});
    EXPECT_EQ(e.status, 0) << e.errors;
}

// Covers times, arguments and files. Reading /dev/zero never reaches an end, and opening a fifo
// without a writer blocks, so both have to be refused before they are read.
TEST_F(HostileInput, ScriptsThatCouldHangOrOverflowAreRefused) {
    ::mkfifo((dir.path() / "fifo").c_str(), 0600);
    struct Case { std::string script, message; };
    // 1e39 is above the largest float, about 3.4e38, and 3e9 is above the largest 32-bit int,
    // 2147483647. The long file holds 1048577 bytes, one more than 1 MiB, to test the limit at its
    // edge.
    const Case cases[] = {
        {file("never.txt", "1e308 tap playBtn\n").string(), "is not a time in seconds"},
        {file("infinite-brake.txt", "14 call Canvas/Gameplay/InputManager.brake 1e39\n").string(),
         "needs an argument of its kind"},
        {file("huge-step.txt", "1 call GAME_MANAGER/GameManager.truckSelector 3e9\n").string(),
         "needs an argument of its kind"},
        {"/dev/zero", "is not a regular file"},
        {(dir.path() / "fifo").string(), "is not a regular file"},
        {file("too-long.txt", std::string((1u << 20) + 1, '#')).string(), "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Sixteen seconds would reach the brake call at 14, so a script that was wrongly accepted
        // would get to run it.
        const GameExit e = run({"--script", c.script, "--seconds", "16"});
        EXPECT_EQ(e.status, 2);
        EXPECT_NE(e.errors.find(c.message), std::string::npos) << e.errors;
    }
}

TEST_F(HostileInput, OutputPathsThatAreNotRegularFilesAreRefused) {
    // The link leads to a file with known contents: writing through it would change the target,
    // and renaming over it would destroy the link. Both are checked after the runs.
    const auto target = file("precious.txt", "keep me");
    const auto link = dir.path() / "link.json";
    std::filesystem::create_symlink(target, link);
    std::filesystem::create_directory(dir.path() / "folder");
    // Two options by three paths makes six runs, as each option has to refuse a link, a device and
    // a folder.
    for (const std::string option : {"--report", "--log"}) {
        for (const std::string& path : {link.string(), std::string("/dev/null"), (dir.path() / "folder").string()}) {
            SCOPED_TRACE(option + " " + path);
            const GameExit e = run({"--frames", "1", option, path});
            EXPECT_EQ(e.status, 2);
            EXPECT_NE(e.errors.find("is not a regular file"), std::string::npos) << e.errors;
        }
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readWholeFile(target, 100), "keep me");
    struct stat info {};
    // A writer that renames a temporary file over its target could, with enough rights, turn
    // /dev/null into a regular file for the whole system.
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    // A report over a regular file replaces it whole; "-" is standard output.
    const auto old = file("report.json", "old");
    // The path is the one report() reads, so the parsed object below shows that the old text,
    // which is not JSON, is gone.
    EXPECT_EQ(run({"--frames", "1", "--report", old.string()}).status, 0);
    EXPECT_TRUE(report().is_object());
    EXPECT_EQ(run({"--frames", "1", "--report", "-", "--log", "-"}).status, 0);
}

TEST_F(HostileInput, DataThatIsTooDeepOrLeavesTheAssetsFolderIsAnAssetError) {
    // Sixty thousand nested lists in balanced, valid JSON: only the depth is wrong. A parser that
    // recurses for each level could run out of stack.
    const std::string deep = "{\"name\": " + std::string(60000, '[') + std::string(60000, ']') + "}";
    // This file exists outside the assets folder, so the absolute path below is refused for where
    // it leads and not because nothing is there.
    std::ofstream(dir.path() / "evil_truck.json") << "{\"name\": \"Evil\"}";
    struct Case { std::string file, contents, message; };
    const Case cases[] = {
        {"templates/trucks/base.json", deep, "assets/templates/trucks/base.json: nested deeper than 256 levels"},
        {"templates/trucks/00_mud_puppy.json", "{\"extends\": \"../../evil_truck.json\"}",
         "assets/../../evil_truck.json: the path leads outside the assets folder"},
        {"templates/trucks/00_mud_puppy.json", "{\"extends\": \"" + (dir.path() / "evil_truck.json").string() + "\"}",
         "the path leads outside the assets folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const GameExit e = run({"--frames", "2"}, assetsWith(c.file, c.contents));
        EXPECT_EQ(e.status, 1);
        EXPECT_NE(e.errors.find(c.message), std::string::npos) << e.errors;
    }
    // Clears the base and truck files altered above, so the position is the only bad data in the
    // last run.
    std::filesystem::remove_all(dir.path() / "assets");
    // JSON accepts 1e39 and a double holds it, but as a float it would become infinite.
    const GameExit e = run({"--frames", "2"}, assetsWith("templates/trucks/00_mud_puppy.json",
                                                         "{\"extends\": \"templates/trucks/base.json\", \"position\": [0, 1e39, 0]}"));
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.errors.find("'position' must be a list of 3 numbers that fit a float"), std::string::npos) << e.errors;
}

// A spectator camera of the stands looks at the player's truck; an operation that replaces the
// truck mid-run must leave it looking at nothing, not at freed memory.
TEST_F(HostileInput, ACameraOnTheTruckOutlivesItsDestruction) {
    {
        // Marks the first login as done, since a fresh data folder goes straight into a first run.
        // It is saved in a scope of its own, before the harness is given the folder.
        PreferenceStore prefs(dir.path() / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        ASSERT_TRUE(prefs.save());
    }
    test::GameHarness game(dir.path());
    selection().selectedStadiumIndex = 0;
    game.gameManager().flow.playScene(GameManager::gameplayScene);
    ASSERT_TRUE(game.runUntilScene(GameManager::gameplayScene));
    auto* cameras = game.gameManager().activeTruck->find("CAMERAS")->getComponent<CameraManager>();
    // Finds the first enabled border camera, or null while the view is still on another camera.
    const auto borderCameraOn = [&]() -> VirtualCameraComponent* {
        for (const ObjectRef& border : cameras->stadiumGen->borderCams)
            if (auto* v = border->getComponent<VirtualCameraComponent>(); v && v->enabled()) return v;
        return nullptr;
    };
    // Steps through the views until a border camera is on. The cap of 16 turns a camera that never
    // comes into a failed assertion instead of an endless loop.
    for (int i = 0; i < 16 && !borderCameraOn(); ++i) cameras->cameraSelector(true);
    VirtualCameraComponent* spectator = borderCameraOn();
    ASSERT_NE(spectator, nullptr);
    // Confirms the starting point: without a look-at on the truck, the null check at the end would
    // prove nothing.
    ASSERT_EQ(spectator->lookAt.get(), &cameras->gameObject()) << "the truck's cameras"; // part of the truck

    // `cameras` is part of the truck that this call replaces, so neither it nor borderCameraOn may
    // be used from here on. The spectator belongs to the stadium.
    EXPECT_EQ(invoke(game.scene(), "GAME_MANAGER/GameManager.initiateActiveTruckForGarage", Args({"1"})),
              InvokeResult::Done);
    game.step(5);
    EXPECT_EQ(spectator->lookAt.get(), nullptr);
}

// Preferences without the money key beside saved money: the saved money stays the player's.
TEST_F(HostileInput, PreferencesWithoutMoneyKeepTheSavedMoney) {
    // The same folder that run() passes as --data-dir, filled before the game starts.
    const auto data = dir.path() / "data";
    std::filesystem::create_directories(data);
    std::ofstream(data / "preferences.json") << "{}";
    std::ofstream(data / keys::money) << "777000";
    // A temporary that a killed writer left behind, from a process that is gone.
    const pid_t gone = ::fork();
    // The child leaves at once through _exit, which skips the test program's exit handlers and
    // buffered output. Once waited for, its id no longer belongs to a running process, as the
    // stray file's name needs.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const auto stray = data / (".vexor.crashCounter.tmp-" + std::to_string(gone) + "-0");
    std::ofstream(stray) << "1";

    EXPECT_EQ(run({"--frames", "3", "--report", (dir.path() / "report.json").string()}).status, 0);
    const nlohmann::json r = report();
    // Both figures have to match the saved file, so the missing preference is not read as zero.
    EXPECT_EQ(r["wallet"]["display"], 777000);
    EXPECT_EQ(r["wallet"]["authoritative"], 777000);
    // The run also has to clear away a temporary file whose writer is dead.
    EXPECT_FALSE(std::filesystem::exists(stray));
}

} // namespace
} // namespace cf
