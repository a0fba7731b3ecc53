// Cost of building the procedural stadium of the gameplay scene: the ring, the gate, the floor's
// mesh and collider, the elements and their mirror copies with every collider, and the
// elements' own set-up on their first frame. Nothing is drawn.
//
//   build/bench/world/stadium_bench
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"

#include "common/Selection.h"
#include "engine/scene/Engine.h"
#include "world/StadiumGenerator.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace cf;

// The gameplay scene, loaded once; each build works on a fresh copy of its procedural stadium.
struct Gameplay {
    Gameplay() {
        selection().reset();
        engine = bench::makeBenchEngine("scenes/gameplay.json", 1 / 60.0f);
        stadium = engine->activeScene()->findAny("STADIUMS/Stadium1");
    }
    ~Gameplay() { std::filesystem::remove_all(engine->config().dataDir); }
    Scene& scene() const { return *engine->activeScene(); }

    std::unique_ptr<Engine> engine;
    GameObject* stadium = nullptr;
};

void buildStadium(benchmark::State& state) {
    static Gameplay game;
    if (!game.stadium) {
        state.SkipWithError("no STADIUMS/Stadium1 in the gameplay scene");
        return;
    }
    Scene& scene = game.scene();
    int pieces = 0, elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<GameObject*> before = scene.roots();
        game.engine->random().seed(1234);
        state.ResumeTiming();

        GameObject& copy = scene.instantiate(*game.stadium, game.stadium->transform().parent());
        copy.setActive(true);
        auto& generator = *copy.getComponent<StadiumGenerator>();
        generator.randomizeParameters = false;
        if (state.range(0) > 0) generator.size = vec2(static_cast<float>(state.range(0)), static_cast<float>(state.range(1)));
        generator.initiate();
        scene.update(); // the elements' own set-up runs in their start

        state.PauseTiming();
        pieces = generator.layout().pieces();
        elements = static_cast<int>(generator.currentElements.size());
        for (GameObject* root : scene.roots())
            if (std::find(before.begin(), before.end(), root) == before.end()) scene.destroy(root);
        scene.destroy(&copy);
        scene.flushDestroyed();
        state.ResumeTiming();
    }
    state.counters["pieces"] = pieces;
    state.counters["elements"] = elements;
    state.SetLabel(state.range(0) > 0 ? "size " + std::to_string(state.range(0)) + " x " + std::to_string(state.range(1))
                                      : "the scene's size");
}
BENCHMARK(buildStadium)
    ->Args({0, 0})
    ->Args({2, 2})
    ->Args({3, 3})
    ->Args({4, 4})
    ->Args({5, 5})
    ->Args({6, 6})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
