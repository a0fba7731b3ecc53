#pragma once
// Runs the real game headless on a temporary data directory, frame by frame.
#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "engine/storage/PreferenceStore.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace cf::test {

class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("crushfield-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Stores what a player past the first run has, so that a game started on `dataDir` stays in the
// garage.
inline void storePastTheFirstRun(const std::filesystem::path& dataDir) {
    PreferenceStore prefs(dataDir / "preferences.json");
    prefs.setInt(keys::firstEverLogin, 1);
    prefs.save();
}

class GameHarness {
public:
    explicit GameHarness(const std::filesystem::path& dataDir) {
        Log::setQuiet(true);
        selection().reset();
        EngineConfig config;
        config.assetsDir = std::filesystem::path(CRUSHFIELD_SOURCE_DIR) / "assets";
        config.dataDir = dataDir;
        config.scenes = {"scenes/garage.json", "scenes/gameplay.json", "scenes/loading.json"};
        engine = std::make_unique<Engine>(config);
        registerGameComponents(engine->registry());
        engine->loadScene(0);
        step();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->frame(1.0f / 60.0f);
    }
    // Steps until the active scene has `buildIndex` and has run its first frame (its start);
    // false after `maxFrames`.
    bool runUntilScene(int buildIndex, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            step();
            if (scene().buildIndex() == buildIndex) {
                step();
                return true;
            }
        }
        return false;
    }
    Scene& scene() const { return *engine->activeScene(); }
    GameManager& gameManager() const {
        return *scene().find("GAME_MANAGER")->getComponent<GameManager>();
    }
    GameObject* object(const char* path) const { return scene().findAny(path); }

    std::unique_ptr<Engine> engine;
};

} // namespace cf::test
