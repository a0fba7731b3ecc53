// Cost of laying a race track out, per preset: the game's track template instantiated in a
// stadium of (5, 4) straight pieces, then generateTrack with its nodes, gates, jumps, the
// lofted road and its mesh collider, and the opponent's mirrored twin. Goal: under 5 ms.
//
//   build/bench/world/track_generation_bench
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"

#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "engine/spline/SplinePath.h"
#include "world/RaceTrackGenerator.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace cf;

struct EmptyScene {
    EmptyScene() {
        const auto dir = bench::benchDataDir();
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "empty.json") << R"({"objects": {}})";
        engine = bench::makeBenchEngine((dir / "empty.json").string());
    }
    ~EmptyScene() { std::filesystem::remove_all(engine->config().dataDir); }
    Scene& scene() { return *engine->activeScene(); }
    std::unique_ptr<Engine> engine;
};

void generateTrack(benchmark::State& state) {
    EmptyScene world;
    const Prefab& trackTemplate = world.engine->assets().prefab("templates/track/race_track.json");
    const int preset = static_cast<int>(state.range(0));
    size_t triangles = 0;
    for (auto _ : state) {
        GameObject& o = world.scene().instantiate(trackTemplate);
        auto& track = *o.getComponent<RaceTrackGenerator>();
        track.trackPreset = preset;
        track.stadiumXBounds = vec2(20, 140); // X = (5 + 3) × 20
        track.stadiumZBounds = vec2(20, 120); // Z = (4 + 3) × 20
        world.engine->random().seed(17);
        track.generateTrack();
        triangles = track.splineFormer->mesh().indices.size() / 3;
        state.PauseTiming();
        world.scene().destroy(&o);
        world.scene().flushDestroyed();
        state.ResumeTiming();
    }
    state.SetLabel("preset " + std::to_string(preset) + ", " + std::to_string(triangles) +
                   " road triangles");
}
BENCHMARK(generateTrack)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
