// Cost of the hill road as a drive goes on: 1/60 s frames of the road's scene with a stand-in
// truck carried along at 30 m/s, over the 3 km from the start and over 3 km after 10 km
// (groups appended and freed all the way), half a dozen new groups in each. Counters: groups
// and objects alive, and the process's resident memory, MiB.
//
//   build/bench/world/road_bench
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"

#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "world/RoadGenerator.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace cf;

constexpr float frameSeconds = 1 / 60.0f;
constexpr float speed = 30; // m/s

double residentMiB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct RoadScene {
    RoadScene() {
        engine = bench::makeBenchEngine(std::string(CRUSHFIELD_SOURCE_DIR) + "/bench/world/road_scene.json");
        truck = engine->activeScene()->find("Truck");
        road = engine->activeScene()->find("HILL_ROAD")->getComponent<RoadGenerator>();
    }
    ~RoadScene() { std::filesystem::remove_all(engine->config().dataDir); }
    void drive() {
        truck->transform().setPosition(truck->transform().position() + vec3(0, 0, speed * frameSeconds));
        engine->frame(frameSeconds);
    }
    std::unique_ptr<Engine> engine;
    GameObject* truck = nullptr;
    RoadGenerator* road = nullptr;
};

void roadFrame(benchmark::State& state) {
    RoadScene scene;
    const float startKm = static_cast<float>(state.range(0));
    while (scene.truck->transform().position().z < startKm * 1000) scene.drive();
    for (auto _ : state) scene.drive();
    state.counters["groups"] = static_cast<double>(scene.road->groups().size());
    state.counters["objects"] = static_cast<double>(scene.engine->activeScene()->objectCount());
    state.counters["residentMiB"] = residentMiB();
    state.SetLabel(std::to_string(static_cast<int>(startKm)) + " km");
}
BENCHMARK(roadFrame)->Arg(0)->Arg(10)->Iterations(6000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
