// Cost of building the city: SimpleCityGenerator::Generate on the game's block templates, for
// three zone sizes four times apart in cells (the grid side grows with the square root of
// CityZoneCount). The default zone is 200. Each build draws another layout, so a figure is
// the mean over many cities. Counters: grid cells, and blocks and objects of the last city.
//
//   build/bench/world/city_bench
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"

#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "world/SimpleCityGenerator.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace cf;

struct CityScene {
    CityScene() {
        engine = bench::makeBenchEngine(std::string(CRUSHFIELD_SOURCE_DIR) + "/bench/world/city_scene.json");
        generator = engine->activeScene()->find("CITY_GENERATOR")->getComponent<SimpleCityGenerator>();
    }
    ~CityScene() { std::filesystem::remove_all(engine->config().dataDir); }
    // Frees the last city, so that every build starts from the same scene.
    void clear() {
        Scene& scene = *engine->activeScene();
        while (GameObject* city = scene.find("City")) {
            scene.destroy(city);
            scene.flushDestroyed();
        }
    }
    std::unique_ptr<Engine> engine;
    SimpleCityGenerator* generator = nullptr;
};

void cityGenerate(benchmark::State& state) {
    CityScene city;
    city.generator->CityZoneCount = static_cast<int>(state.range(0));
    size_t objects = 0;
    int seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        city.clear();
        const size_t before = city.engine->activeScene()->objectCount();
        city.engine->random().seed(seed++);
        state.ResumeTiming();
        city.generator->Generate();
        objects = city.engine->activeScene()->objectCount() - before;
    }
    const int side = city.generator->MapLength;
    state.counters["cells"] = side * side;
    state.counters["blocks"] = city.generator->layout().pieces();
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(cityGenerate)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->MinTime(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
