// Cost of one denting contact on the largest dentable prop, the junk car's body: the dent, the
// mesh handed to the renderer and the collider rebuilt from it, as a truck ploughing through a
// row of cars makes them inside the physics step.
//
//   build/bench/physics/deform_bench
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"

#include "engine/components/MeshRenderer.h"
#include "engine/core/Assets.h"
#include "engine/scene/Engine.h"
#include "world/Deform.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace cf;

void BM_DentTheJunkCar(benchmark::State& state) {
    const auto engine = bench::makeBenchEngine(std::string(CRUSHFIELD_SOURCE_DIR) + "/bench/physics/arena.json");
    Scene& scene = *engine->activeScene();
    GameObject& car = scene.instantiate(engine->assets().prefab("templates/stadiums/junk_car.json"), vec3(0), quat(1, 0, 0, 0));
    Deform& body = *car.find("Body")->getComponent<Deform>();
    body.maxDeform = 1e9f; // every contact keeps denting, as the first ones do
    body.detachable = false;
    Collision hit;
    hit.impulse = vec3(0, 0, 200); // N·s: a truck at speed, below debris chances that matter here
    int k = 0;
    for (auto _ : state) {
        const float x = static_cast<float>(k++ % 9) * 0.2f - 0.8f;
        hit.contacts = {{vec3(x, 1.0f, 2.1f), vec3(0, 0, 1)}, {vec3(x + 0.1f, 0.9f, 2.1f), vec3(0, 0, 1)}};
        body.onCollisionEnter(hit);
    }
    state.counters["vertices"] = static_cast<double>(body.filter->currentMesh().positions.size());
}
BENCHMARK(BM_DentTheJunkCar)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
