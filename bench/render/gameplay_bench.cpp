// Frame cost of the real gameplay scene at night (stadium floor, stands, lit lamps, the
// player's truck at the start gate) at each graphics quality, at 1280x720; needs a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/render/gameplay_bench
//       [--frames N] [--quality Q] [--mode M] [--daytime D] [--screenshot FILE] [--dynamic]
// --mode takes a game mode's number (0 freestyle, the default); in a race (2) both trucks
// drive the first stadium's gates, the player's truck steered by its own computer driver.
// --daytime takes the time of day (0 day .. 3 night, the default), for screenshots to compare.
// Prints per quality (all five, or only Q) the median of N frames (300 by default) for the
// whole frame (game logic, physics, 3-D scene, UI, swap) and for the 3-D scene alone, and
// the frame rate the median frame allows, and the median cost of the component walks a frame
// makes (each type the renderer, the camera rig and the UI visit, with nothing done per
// component). With --dynamic the resolution scale follows the frame times as in the game,
// holding 60 frames per second; the scale of the last frame is printed. cpu_ms is the CPU time of all
// the process's threads per frame (the software renderer's too); main_ms the median CPU time of
// the main thread alone per frame (its draw issue among it). The screenshot is the last frame
// measured, to check what was measured.
#include "common/GameMode.h"
#include "common/Selection.h"
#include "engine/components/CameraComponent.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/ParticleSystemComponent.h"
#include "engine/components/PointLightComponent.h"
#include "engine/components/VirtualCamera.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RenderSystem.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiDrawer.h"
#include "engine/ui/Widgets.h"
#include "flow/GameComponents.h"
#include "flow/GameManager.h"
#include "truck/AImodule.h"
#include "truck/MonsterTruckController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace cf {
namespace {

constexpr int kWidthPx = 1280, kHeightPx = 720;
constexpr float kFrameS = 1.0f / 60.0f; // the game advances this much per frame, as headless runs do
constexpr int kNight = 3;
constexpr int kSettleFrames = 420; // past the stadium intro and the countdown

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of every thread of the process (the renderer's rasterisers too), in milliseconds:
// steadier than the wall clock on a busy machine, and the work that fewer cores must share.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// CPU time of the calling thread alone, in milliseconds: the main thread's share of a frame
// (scene walk, draw issue, the driver's vertex work and binning), which a busy machine's other
// processes barely move, unlike the wall clock.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The walks one frame makes over typed components, in microseconds; the UI lays its canvases
// out twice a frame.
double componentWalksUs(const Scene& scene) {
    volatile int visited = 0;
    auto visit = [&](const Component&) { visited = visited + 1; };
    const auto start = Clock::now();
    scene.forEach<MeshRenderer>(visit);
    scene.forEach<PointLightComponent>(visit);
    scene.forEach<ParticleSystemComponent>(visit);
    scene.forEach<CameraComponent>(visit);
    scene.forEach<VirtualCameraComponent>(visit);
    scene.forEach<Canvas>(visit);
    scene.forEach<Canvas>(visit);
    scene.forEach<InputField>(visit);
    return msSince(start) * 1000;
}

// Presents each frame as the windowed game does and times the 3-D part.
class Presenter : public EngineSystem {
public:
    Presenter(Window& window, Renderer& renderer, Input& input, Assets& assets)
        : window_(window), input_(input), render_(renderer), ui_(window, assets) {}

    void present(Scene& scene) override {
        const auto start = Clock::now();
        render_.render(scene, kWidthPx, kHeightPx, kFrameS);
        sceneMs = msSince(start);
        const auto uiStart = Clock::now();
        ui_.present(scene, input_);
        uiMs = msSince(uiStart);
        if (!screenshotPath.empty()) {
            const std::string error = saveScreenshot(screenshotPath, kWidthPx, kHeightPx);
            if (!error.empty()) std::fprintf(stderr, "gameplay_bench: %s\n", error.c_str());
            screenshotPath.clear();
        }
        window_.swap();
    }
    void sceneActivated(Scene&) override { render_.forgetScene(); }

    RenderSystem& renderSystem() { return render_; }
    double sceneMs = 0, uiMs = 0;
    std::string screenshotPath; // saved with the next frame

private:
    Window& window_;
    Input& input_;
    RenderSystem render_;
    UiDrawer ui_;
};

// The run's preferences and saves go to a fresh folder, gone afterwards whatever happens.
struct ScratchDataDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("crushfield-gameplay-bench-" + std::to_string(::getpid()));
    ScratchDataDir() { std::filesystem::create_directories(path); }
    ~ScratchDataDir() { std::filesystem::remove_all(path); }
};

struct BenchOptions {
    int frames = 300;
    int firstQuality = 0, lastQuality = 4;
    int mode = 0; // a GameMode
    int daytime = kNight;
    std::string screenshot;
    bool dynamic = false;
};

// The player's truck races its own gates as the opponent does, so that two trucks drive.
void driveThePlayersTruck(const GameManager& game) {
    GameObject* truck = game.activeTruck.get();
    auto* driver = truck ? truck->getComponent<AImodule>() : nullptr;
    if (!driver) return;
    driver->initiate();
    driver->active = true;
}

int run(const BenchOptions& options) {
    WindowResult opened = Window::create({"gameplay bench", kWidthPx, kHeightPx, false, false});
    if (!opened.window) {
        std::fprintf(stderr, "gameplay_bench: %s\n", opened.error.c_str());
        return 1;
    }
    RendererResult created = Renderer::create(opened.window->glslVersion());
    if (!created.renderer) {
        std::fprintf(stderr, "gameplay_bench: renderer: %s\n", created.error.c_str());
        return 1;
    }
    const ScratchDataDir dataDir;
    Log::setQuiet(true);
    EngineConfig config;
    config.assetsDir = std::filesystem::path(CRUSHFIELD_SOURCE_DIR) / "assets";
    config.dataDir = dataDir.path;
    config.scenes = {"scenes/garage.json", "scenes/gameplay.json", "scenes/loading.json"};
    Engine engine(config);
    registerGameComponents(engine.registry());
    auto presenter = std::make_unique<Presenter>(*opened.window, *created.renderer, engine.input(), engine.assets());
    Presenter& present = *presenter;
    engine.addSystem(std::move(presenter));

    selection().reset();
    selection().selectedDayTime = options.daytime;
    selection().gameMode = options.mode;
    engine.loadScene(GameManager::gameplayScene);
    // In freestyle the truck stays at the start gate, so every run and every quality sees the
    // same view across the stadium: nothing is cached between frames, so a still frame costs
    // what a moving one does.
    for (int i = 0; i < kSettleFrames; ++i) {
        opened.window->pumpEvents();
        engine.frame(kFrameS);
    }
    if (GameObject* manager = engine.activeScene()->find("GAME_MANAGER"))
        if (auto* game = manager->getComponent<GameManager>()) {
            // A race ends only at the player's last gate, some 30 s on; elsewhere a held clock
            // keeps the run from its results, however many frames are asked for.
            if (options.mode == Race)
                driveThePlayersTruck(*game);
            else
                game->run.started = false;
        }

    std::printf("%-8s %10s %10s %8s %8s %8s %10s %8s %6s %8s %8s\n", "quality", "frame_ms", "scene_ms", "ui_ms", "fps", "draws",
                "triangles", "walk_us", "scale", "cpu_ms", "main_ms");
    for (int quality = options.firstQuality; quality <= options.lastQuality; ++quality) {
        present.renderSystem().graphicsQuality = quality;
        std::vector<double> frameMs, sceneMs, uiMs, walkUs, mainMs;
        const double cpuStartMs = processCpuMs();
        for (int i = 0; i < options.frames; ++i) {
            if (quality == options.lastQuality && i == options.frames - 1)
                present.screenshotPath = options.screenshot;
            const auto start = Clock::now();
            const double mainStartMs = threadCpuMs();
            opened.window->pumpEvents();
            engine.frame(kFrameS);
            frameMs.push_back(msSince(start));
            mainMs.push_back(threadCpuMs() - mainStartMs);
            if (options.dynamic) present.renderSystem().frameWorked(static_cast<float>(frameMs.back() / 1000), 60);
            sceneMs.push_back(present.sceneMs);
            uiMs.push_back(present.uiMs);
            walkUs.push_back(componentWalksUs(*engine.activeScene()));
        }
        const double cpuPerFrameMs = (processCpuMs() - cpuStartMs) / options.frames;
        const double frame = median(frameMs);
        const RenderStats& stats = created.renderer->stats();
        std::printf("%-8d %10.2f %10.2f %8.2f %8.1f %8d %10d %8.1f %6.2f %8.1f %8.2f\n", quality, frame, median(sceneMs),
                    median(uiMs), 1000.0 / frame, stats.drawCalls, stats.triangles, median(walkUs),
                    present.renderSystem().resolutionScale(), cpuPerFrameMs, median(mainMs));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace
} // namespace cf

int main(int argc, char** argv) {
    cf::BenchOptions options;
    bool ok = true;
    for (int i = 1; i < argc && ok; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            options.frames = std::atoi(argv[++i]);
            ok = options.frames > 0;
        } else if (arg == "--quality" && hasValue) {
            options.firstQuality = options.lastQuality = std::atoi(argv[++i]);
            ok = options.firstQuality >= 0 && options.firstQuality <= 4;
        } else if (arg == "--mode" && hasValue) {
            options.mode = std::atoi(argv[++i]);
            ok = !cf::modeSettingsPath(options.mode).empty();
        } else if (arg == "--daytime" && hasValue) {
            options.daytime = std::atoi(argv[++i]);
            ok = options.daytime >= 0 && options.daytime <= cf::kNight;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (arg == "--dynamic") {
            options.dynamic = true;
        } else {
            ok = false;
        }
    }
    if (!ok) {
        std::fprintf(stderr,
                     "usage: gameplay_bench [--frames N (1 or more)] [--quality 0..4] [--mode 0..5] [--daytime 0..3] "
                     "[--screenshot FILE] [--dynamic]\n");
        return 2;
    }
    try {
        return cf::run(options);
    } catch (const cf::AssetError& e) {
        std::fprintf(stderr, "gameplay_bench: %s\n", e.what());
        return 1;
    }
}
