// Frame cost of the sample stadium at 1280x720; needs a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" render_bench
#include "SampleScene.h"

#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Times full frames of the sample stadium, from event pump to buffer swap, for several shadow and
// blur settings. main opens the window, builds the renderer and then the stadium on top of it, and
// only then publishes them through a global pointer, because a benchmark function receives nothing
// but its State. Every run shares that one scene, so each sets its own shadows and blur before the
// loop.
struct Fixture {
    // Members are destroyed in reverse order, so the stadium goes before the renderer it was built
    // with, and the window goes last.
    std::unique_ptr<cf::Window> window;
    std::unique_ptr<cf::Renderer> renderer;
    std::unique_ptr<cf::sample::SampleStadium> stadium;
    cf::RenderScene scene;
};

Fixture* fixture = nullptr;

// Args: shadow quality, blur on/off.
void frame(benchmark::State& state) {
    Fixture& f = *fixture;
    f.scene.shadows = cf::shadowSettingsForQuality(static_cast<int>(state.range(0)));
    f.scene.blur.enabled = state.range(1) != 0;
    std::vector<double> frameMs;
    frameMs.reserve(4096);
    float timeS = 0.0f;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f.window->pumpEvents();
        // Scene time advances 1/60 s per frame whatever the frame cost, so slow and fast settings
        // step through the same moments.
        timeS += 1.0f / 60.0f;
        f.stadium->fill(f.scene, cf::sample::Daytime::Day, true, true, timeS);
        f.stadium->update(1.0f / 60.0f, f.scene.camera);
        f.renderer->render(f.scene, 1280, 720);
        f.window->swap();
        frameMs.push_back(std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - start)
                              .count());
    }
    // Only the middle element needs its sorted place, so no full sort; with 4 frames it is index
    // 2, the third smallest.
    std::nth_element(frameMs.begin(), frameMs.begin() + static_cast<long>(frameMs.size() / 2),
                     frameMs.end());
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    // UseRealTime makes this rate divide by wall time: 120 frames in 3 s give 40.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.counters["draws"] = f.renderer->stats().drawCalls;
}

BENCHMARK(frame)
    ->ArgNames({"shadow_quality", "blur"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    cf::WindowResult opened = cf::Window::create({"render bench", 1280, 720, false, false});
    if (!opened.window) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    cf::RendererResult created = cf::Renderer::create(opened.window->glslVersion());
    if (!created.renderer) {
        std::fprintf(stderr, "renderer: %s\n", created.error.c_str());
        return 1;
    }
    Fixture f;
    f.window = std::move(opened.window);
    f.renderer = std::move(created.renderer);
    f.stadium = std::make_unique<cf::sample::SampleStadium>(*f.renderer);
    fixture = &f;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
