#pragma once
// An empty headless scene over a temporary assets folder, for components on small templates.
#include "support/GameHarness.h"

#include "engine/core/Assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace cf::test {

class SmallScene : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        std::filesystem::create_directories(assets.path() / "scenes");
        write("scenes/empty.json", R"({"objects": {}})");
        engine = std::make_unique<Engine>(EngineConfig{assets.path(), data.path(), true, {"scenes/empty.json"}});
        registerGameComponents(engine->registry());
        engine->loadScene(0);
        engine->frame(0);
    }
    void write(const std::string& path, const std::string& text) { std::ofstream(assets.path() / path) << text; }
    // An instance of a template written from `json`.
    GameObject& make(const std::string& json) {
        const std::string file = std::to_string(made_++) + ".json";
        write(file, json);
        return scene().instantiate(engine->assets().prefab(file));
    }
    // The message that refuses a template written from `json`; empty when it loads.
    std::string refusal(const std::string& json) {
        try {
            make(json);
        } catch (const AssetError& e) {
            return e.what();
        }
        return {};
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine->frame(1 / 60.0f);
    }
    Scene& scene() { return *engine->activeScene(); }

    TempDir assets, data;
    std::unique_ptr<Engine> engine;

private:
    int made_ = 0;
};

} // namespace cf::test
