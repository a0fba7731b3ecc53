#pragma once
// A headless engine for a benchmark: the source tree's assets, a data folder of its own, and
// the game's components, with `scene` (an asset path or a file) loaded and its first frame run.
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "flow/GameComponents.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace cf::bench {

inline std::filesystem::path benchDataDir() {
    return std::filesystem::temp_directory_path() / ("crushfield-bench-" + std::to_string(::getpid()));
}

inline std::unique_ptr<Engine> makeBenchEngine(const std::string& scene, float firstFrameS = 0) {
    Log::setQuiet(true);
    EngineConfig config;
    config.assetsDir = std::filesystem::path(CRUSHFIELD_SOURCE_DIR) / "assets";
    config.dataDir = benchDataDir();
    config.scenes = {scene};
    auto engine = std::make_unique<Engine>(config);
    registerGameComponents(engine->registry());
    engine->loadScene(0);
    engine->frame(firstFrameS);
    return engine;
}

} // namespace cf::bench
