// The sample stadium, interactive or as a screenshot:
//   render_demo [--screenshot out.png] [--frames N] [--daytime day|sunset|evening|night]
//               [--fog] [--no-rain] [--shadows 0..4] [--blur] [--stereo] [--ui]
#include "SampleScene.h"

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Draws the sample stadium in a window until it is closed or a frame limit is reached, and can
// save the last frame as a picture. The command line is parsed into a set of options before
// anything is opened; the window comes next, then the renderer, which needs the window's GLSL
// version, then the stadium. Each pass of the loop fills the scene, updates the stadium, renders,
// optionally overlays figures, optionally saves, and swaps.
struct Options {
    std::string screenshot;
    int frames = 0;
    cf::sample::Daytime daytime = cf::sample::Daytime::Day;
    bool fog = false;
    bool rain = true;
    int shadowQuality = 2;
    bool blur = false;
    bool stereo = false;
    bool ui = false;
};

// Returns false on an unknown flag or daytime, which makes main print the usage. A flag that takes
// a value but comes last fails its hasValue test and falls through to the final else, so it is
// refused too. Later flags override earlier ones.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--screenshot" && hasValue) {
            o.screenshot = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            // The ++i consumes the value, so the loop does not read it as a flag. atoi gives 0 for
            // text that is not a number, and 0 means no frame limit.
            o.frames = std::atoi(argv[++i]);
        } else if (arg == "--daytime" && hasValue) {
            const auto d = cf::sample::parseDaytime(argv[++i]);
            if (!d)
                return false;
            o.daytime = *d;
        } else if (arg == "--shadows" && hasValue) {
            o.shadowQuality = std::atoi(argv[++i]);
        } else if (arg == "--fog") {
            o.fog = true;
        } else if (arg == "--no-rain") {
            o.rain = false;
        } else if (arg == "--blur") {
            o.blur = true;
        } else if (arg == "--stereo") {
            o.stereo = true;
        } else if (arg == "--ui") {
            o.ui = true;
        } else {
            return false;
        }
    }
    // A screenshot is taken on the last frame, so it needs a positive limit; with 0 the loop would
    // have no last frame to save.
    if (!o.screenshot.empty() && o.frames <= 0)
        o.frames = 30;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: render_demo [--screenshot out.png] [--frames N] "
                     "[--daytime day|sunset|evening|night] [--fog] [--no-rain] "
                     "[--shadows 0..4] [--blur] [--stereo] [--ui]\n");
        return 2;
    }
    cf::WindowResult opened = cf::Window::create({"Crushfield render demo", 1280, 720, false, false});
    if (!opened.window) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    cf::Window& window = *opened.window;
    cf::RendererResult created = cf::Renderer::create(window.glslVersion());
    if (!created.renderer) {
        std::fprintf(stderr, "renderer: %s\n", created.error.c_str());
        return 1;
    }
    cf::Renderer& renderer = *created.renderer;
    cf::sample::SampleStadium stadium(renderer);
    cf::RenderScene scene;
    scene.shadows = cf::shadowSettingsForQuality(options.shadowQuality);
    scene.blur.enabled = options.blur;
    scene.stereo.enabled = options.stereo;

    constexpr float kStepS = 1.0f / 60.0f;
    float timeS = 0.0f;
    // Started just before the loop, so set-up time does not count in the first frame's dt.
    auto last = std::chrono::steady_clock::now();
    float fps = 0.0f;
    for (int frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
        window.pumpEvents();
        if (window.quitRequested())
            break;
        const auto now = std::chrono::steady_clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // Smoothed rate: nine tenths of the old value plus a tenth of the current one. At a steady
        // 1/60 s, 0 becomes 6, then 11.4, and closes in on 60. The test on dt avoids dividing by
        // zero.
        fps = fps * 0.9f + (dt > 0.0f ? 0.1f / dt : 0.0f);
        // Screenshots step a fixed time so the same command gives the same picture.
        const float step = options.screenshot.empty() ? dt : kStepS;
        timeS += step;
        // For a screenshot the fill time stays at 0 while update still steps, so 30 frames advance
        // the stadium by half a second.
        stadium.fill(scene, options.daytime, options.fog, options.rain,
                     options.screenshot.empty() ? timeS : 0.0f);
        stadium.update(step, scene.camera);
        // Read anew each frame, so rendering follows the window's current size, and the screenshot
        // uses the same width and height as the render.
        const int w = window.widthPx(), h = window.heightPx();
        renderer.render(scene, w, h);
        if (options.ui) {
            window.beginUiFrame();
            ImDrawList* draw = ImGui::GetForegroundDrawList();
            // The draw count belongs to the render call just above; adding 0.5 rounds the rate, so
            // 59.6 shows as 60.
            const std::string label = std::to_string(static_cast<int>(fps + 0.5f)) + " fps, " +
                                      std::to_string(renderer.stats().drawCalls) + " draws";
            draw->AddText(window.font(cf::FontWeight::Bold, cf::FontSize::Medium),
                          28.0f * window.uiScale(), ImVec2(20, 20), IM_COL32(255, 255, 255, 230),
                          label.c_str());
            window.endUiFrame();
        }
        // With 30 frames this is frame 29. Saving comes before the swap, because a back buffer's
        // contents are not guaranteed after it.
        if (!options.screenshot.empty() && frame == options.frames - 1) {
            const std::string error = cf::saveScreenshot(options.screenshot, w, h);
            if (!error.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            cf::Log::info("wrote " + options.screenshot);
        }
        window.swap();
    }
    return 0;
}
