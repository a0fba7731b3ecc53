// How the trucks feel, driven headless in the real game and given as counters (game seconds,
// metres and degrees, not wall time): the air off each big kicker, the cheapest and the dearest
// truck's sprint to 50 km/h, the heading a full lock gives in its first second at 60 and
// 90 km/h, how soon the body is still after a kicker's landing, and how far the hill road goes.
//
//   build/bench/truck/feel_bench
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"

#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/components/Rigidbody.h"
#include "flow/GameManager.h"
#include "truck/MonsterTruckController.h"
#include "truck/PlayerDriver.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace {

using namespace cf;

constexpr float kmh = 1 / 3.6f;
constexpr float frameS = 1.0f / 60;
constexpr int cheapest = 0, dearest = 12; // truck ids
constexpr int rampPark = 2, junkyard = 3; // stadium indices; the Junkyard is the first launch's

// A run of truck `truckId` in fixed stadium `stadium` (freestyle unless `mode` says), just past
// "GO!".
class Run {
public:
    Run(int stadium, int truckId, GameMode mode = Freestyle) {
        Log::setQuiet(true);
        selection().reset();
        EngineConfig config;
        config.assetsDir = std::filesystem::path(CRUSHFIELD_SOURCE_DIR) / "assets";
        config.dataDir = bench::benchDataDir();
        config.scenes = {"scenes/garage.json", "scenes/gameplay.json", "scenes/loading.json"};
        engine = std::make_unique<Engine>(config);
        registerGameComponents(engine->registry());
        // Past the first launch, with a truck owned, so the garage opens and keeps the choice.
        engine->prefs().setInt(keys::firstEverLogin, 1);
        engine->prefs().setInt(keys::firstTruck, 1);
        engine->prefs().setInt(keys::selectedTruck, truckId);
        engine->loadScene(GameManager::garageScene);
        frames(2);
        selection().selectedStadiumIndex = stadium;
        selection().gameMode = mode;
        gm().flow.playScene(GameManager::gameplayScene);
        for (int i = 0; i < 30 * 60 && !started(); ++i) frames(1);
        if (!started()) throw std::runtime_error("the run never said \"GO!\"");
        truck = gm().activeTruck->getComponent<MonsterTruckController>();
    }
    ~Run() { std::filesystem::remove_all(engine->config().dataDir); }

    GameManager& gm() const { return *engine->activeScene()->find("GAME_MANAGER")->getComponent<GameManager>(); }
    bool started() const { return engine->activeScene()->buildIndex() == GameManager::gameplayScene && gm().run.started; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(frameS);
    }
    PlayerDriver& driver() const { return *truck->playerDriver(); }
    Transform& body() const { return truck->transform(); }
    void place(vec3 at, float yawDegrees) {
        body().setPosition(at);
        body().setEulerAngles(vec3(0, yawDegrees, 0));
        frames(60);
    }
    bool airborne() const { return truck->airborne(); }

    std::unique_ptr<Engine> engine;
    MonsterTruckController* truck = nullptr;
};

// Every body of `t`'s tree moving at `velocity` (m/s).
void launch(Transform& t, const vec3& velocity) {
    if (auto* rb = t.gameObject().getComponent<Rigidbody>()) rb->setVelocity(velocity);
    for (Transform* child : t.children()) launch(*child, velocity);
}

struct Kicker {
    int stadium;
    vec3 from;   // m: the far end of the kicker's run-up, where the truck starts from rest
    float yaw;   // deg, towards the kicker
};
const Kicker kickers[] = {{rampPark, {135, 1.2f, 114}, 270}, {junkyard, {26, 1.2f, 6}, 0}};

// Gas held from rest down the run-up and let go in the air, as a player does (held, the wheels'
// spin-up tips the nose back): the longest time in the air, the peak, how upright the truck
// touched down, and how long after that its body was still (the vertical speed under 0.1 m/s
// for half a second).
void kickerAir(benchmark::State& state) {
    const Kicker& k = kickers[state.range(0)];
    const int truckId = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Run run(k.stadium, truckId);
        run.place(k.from, k.yaw);
        run.driver().onGas(true);
        float air = 0, longest = 0, peak = 0, upAtLanding = 0, sinceLanding = -1, still = 0, settled = -1;
        for (int i = 0; i < 15 * 60 && settled < 0; ++i) {
            run.frames(1);
            peak = std::max(peak, run.body().position().y);
            if (run.airborne()) {
                air += frameS;
                if (air > 0.2f) run.driver().onGas(false); // a jump, not a bump of the run-up
                continue;
            }
            if (air > longest) { // the longest flight just ended
                longest = air;
                upAtLanding = run.body().up().y;
                sinceLanding = 0;
                still = 0;
            }
            air = 0;
            if (sinceLanding < 0) continue;
            sinceLanding += frameS;
            still = std::abs(run.truck->chassis()->velocity().y) < 0.1f ? still + frameS : 0;
            if (still >= 0.5f && longest > 1) settled = sinceLanding - still;
        }
        state.counters["air_s"] = longest;
        state.counters["peak_m"] = peak;
        state.counters["up_y_at_landing"] = upAtLanding;
        state.counters["settle_s"] = settled;
        state.counters["up_y_after"] = run.body().up().y;
    }
    state.SetLabel(std::string(k.stadium == junkyard ? "Junkyard" : "Ramp Park") + " big kicker, truck " +
                   std::to_string(truckId));
}
BENCHMARK(kickerAir)->ArgsProduct({{0, 1}, {cheapest, 6, dearest}})->Iterations(1)->Unit(benchmark::kMillisecond);

// From rest on the Junkyard's floor, gas held: seconds to 50 km/h.
void sprintTo50(benchmark::State& state) {
    const int truckId = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Run run(junkyard, truckId);
        run.place(vec3(12, 1.2f, 15), 90);
        run.driver().onGas(true);
        float t = 0;
        while (run.truck->speed < 50 * kmh && t < 20) {
            run.frames(1);
            t += frameS;
        }
        state.counters["to_50_kmh_s"] = t;
    }
    state.SetLabel("truck " + std::to_string(truckId));
}
BENCHMARK(sprintTo50)->Arg(cheapest)->Arg(dearest)->Iterations(1)->Unit(benchmark::kMillisecond);

// Already at `speed` km/h on the Junkyard's floor, gas held, then right held (the player's
// easing brings the lock on): degrees of heading in the first second.
void fullLockTurn(benchmark::State& state) {
    const float speed = static_cast<float>(state.range(0));
    const int truckId = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Run run(junkyard, truckId);
        run.place(vec3(10, 1.2f, 22), 90);
        launch(run.body(), run.body().forward() * (speed * kmh));
        run.driver().onGas(true);
        run.frames(1);
        const float heading = run.body().eulerAngles().y;
        state.counters["speed_kmh"] = run.truck->speed / kmh;
        run.driver().turnRight(true);
        run.frames(60);
        state.counters["heading_deg"] = deltaAngle(heading, run.body().eulerAngles().y);
        state.counters["up_y"] = run.body().up().y;
    }
    state.SetLabel("truck " + std::to_string(truckId));
}
BENCHMARK(fullLockTurn)->ArgsProduct({{60, 90}, {cheapest, dearest}})->Iterations(1)->Unit(benchmark::kMillisecond);

// The hill road with the gas held for up to 60 s (and 180 s), every truck of the garage: metres driven,
// seconds until the run ended, whether it ended tipped over (with fuel left), the longest time
// in the air and the most the nose rose (deg above the horizon).
void hillClimb(benchmark::State& state) {
    const int truckId = static_cast<int>(state.range(0));
    const int seconds = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Run run(junkyard, truckId, HillClimb);
        const float startZ = run.body().position().z;
        run.driver().onGas(true);
        int frames = 0;
        float air = 0, longestAir = 0, noseUp = 0;
        for (; frames < seconds * 60 && !run.gm().run.ended; ++frames) {
            run.frames(1);
            air = run.airborne() ? air + frameS : 0;
            longestAir = std::max(longestAir, air);
            noseUp = std::max(noseUp, glm::degrees(std::asin(std::clamp(run.body().forward().y, -1.0f, 1.0f))));
        }
        state.counters["distance_m"] = run.body().position().z - startZ;
        state.counters["driven_s"] = static_cast<float>(frames) * frameS;
        state.counters["flipped"] = run.gm().run.ended && run.truck->fuelAmount > 0;
        state.counters["longest_air_s"] = longestAir;
        state.counters["nose_up_deg"] = noseUp;
    }
    state.SetLabel("truck " + std::to_string(truckId));
}
BENCHMARK(hillClimb)
    ->ArgsProduct({benchmark::CreateDenseRange(cheapest, dearest, 1), {60, 180}})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
