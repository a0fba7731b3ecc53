// Cost of one 0.02 s game step of the physics: two catalogue trucks driving in circles on a
// floor beside 200 boxes, with the truck controllers, the physics world, pose write-back and
// contact dispatch, as the engine runs them headless.
//
//   build/bench/physics/truck_step_bench
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"

#include "engine/components/Colliders.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "truck/MonsterTruckController.h"
#include "truck/PlayerDriver.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace cf;

struct Arena {
    explicit Arena(bool boxesAwake) {
        engine = bench::makeBenchEngine(std::string(CRUSHFIELD_SOURCE_DIR) + "/bench/physics/arena.json");
        Scene& scene = *engine->activeScene();
        scene.extension<PhysicsScene>().world().setGravity(vec3(0, -13, 0));
        for (int i = 0; i < 2; ++i) {
            GameObject& t = scene.instantiate(engine->assets().prefab("templates/trucks/base.json"),
                                              vec3(i * 20.0f, 0.9f, 0), quat(1, 0, 0, 0));
            auto& c = *t.getComponent<MonsterTruckController>();
            c.TurnOnOff(true);
            c.playerDriver()->controllable = true;
            c.playerDriver()->onGas(true);
            c.playerDriver()->turnRight(true);
        }
        for (int i = 0; i < 200; ++i) {
            GameObject& box = scene.createObject("Box");
            box.transform().setPosition(vec3(-40 + (i % 20) * 1.5f, 0.5f + (i / 100) * 1.01f, 40 + (i / 20 % 5) * 1.5f));
            auto& rb = box.addComponent<Rigidbody>();
            rb.settings.mass = 20;
            rb.settings.canSleep = !boxesAwake;
            box.addComponent<BoxColliderComponent>();
            scene.awaken(box);
        }
        for (int i = 0; i < 150; ++i) engine->frame(Time::fixedDeltaTime); // settle and get moving
    }
    ~Arena() { std::filesystem::remove_all(engine->config().dataDir); }
    std::unique_ptr<Engine> engine;
};

void gameStep(benchmark::State& state) {
    Arena arena(state.range(0) != 0);
    for (auto _ : state) arena.engine->frame(Time::fixedDeltaTime);
    state.SetLabel(state.range(0) ? "boxes kept awake" : "boxes may sleep");
}
BENCHMARK(gameStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
