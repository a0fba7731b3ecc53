// Crushfield: command line, backend choice and the main loop.
#include "app/CommandLine.h"
#include "app/FramePacer.h"
#include "app/Report.h"
#include "app/Script.h"
#include "app/WindowedBackend.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Journal.h"
#include "flow/GameComponents.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifndef CRUSHFIELD_ASSETS_DIR
#define CRUSHFIELD_ASSETS_DIR "assets"
#endif

namespace {

// Ctrl-C or a polite kill ends the loop like the window's close: saves flushed, report written.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void requestStop(int) { stopRequested = 1; }

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "crushfield";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/crushfield";
}

std::filesystem::path assetsDir() {
    if (const char* env = std::getenv("CRUSHFIELD_ASSETS"); env && *env) return env;
    return CRUSHFIELD_ASSETS_DIR;
}

// Memory that worker threads (the texture and clip loaders, the driver's) free would stay in
// arenas of their own, and once a large block is freed glibc keeps later large blocks in the
// heap, where they fragment it: one arena and a fixed threshold give freed memory back.
void keepTheHeapCompact() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// A frame that spiked built something (a scene, the driver's shaders for a new state), and what
// the building freed stays resident inside the heap, below its top, until glibc is told to hand
// those pages back; the next spike would otherwise stack its own on top of them.
void releaseFreedHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "crushfield: %s\n", message.c_str());
    cf::Log::toFile("crushfield: " + message);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    using namespace cf;
    keepTheHeapCompact();
    std::string error;
    const auto cl = parseCommandLine(argc, argv, error);
    if (!cl) return fail(error + "\n" + usage(), 2);
    const std::string logFile = cl->log == standardOutput ? "/dev/stdout" : cl->log;
    if (!logFile.empty() && !Log::openFile(logFile)) return fail(cl->log + ": cannot open the log file", 1);

    const std::filesystem::path dataDir = cl->dataDir.empty() ? defaultDataDir() : std::filesystem::path(cl->dataDir);
    if (!ensureWritableDirectory(dataDir, &error)) return fail(dataDir.string() + ": data directory cannot be written (" + error + ")", 1);

    Script script;
    if (!cl->script.empty() && !script.load(cl->script, error)) return fail(error, 2);

    EngineConfig config;
    config.assetsDir = assetsDir();
    config.dataDir = dataDir;
    config.headless = cl->headless;
    config.cacheDir = GeneratedCache::defaultDir();
    config.unseen = cl->headless;
    config.scenes = {"scenes/garage.json", "scenes/gameplay.json", "scenes/loading.json"};
    if (cl->headless && !cl->screenshot.empty()) return fail("--screenshot needs the window: leave out --headless", 2);

    try {
        Engine engine(config);
        // Before anything reads the saves: sweep what killed writes left, then finish the
        // change a kill interrupted.
        removeLeftoverTemporaries(dataDir);
        Journal(engine.prefs(), engine.saves()).recover();
        engine.prepareClips();
        registerGameComponents(engine.registry());
        // The data are checked while the window opens; a fault in them is told first.
        auto validated = std::async(std::launch::async, [&] {
            for (const std::string& scene : config.scenes) engine.assets().validate(scene);
        });
        std::unique_ptr<WindowedBackend> backend =
            cl->headless ? nullptr : WindowedBackend::create(engine, cl->width, cl->height, error);
        validated.get();
        WindowedBackend* window = backend.get();
        if (!cl->headless) {
            if (!backend) return fail("window: " + error + " (use --headless to run without one)", 1);
            engine.addSystem(std::move(backend));
        }
        engine.loadScene(0);

        constexpr float virtualFrameSeconds = 1.0f / 60.0f; // the headless clock
        bool shotTaken = false;
        FramePacer pacer;
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
        for (long frame = 0; !stopRequested; ++frame) {
            const double now = engine.time().unscaledTime;
            if (cl->frames >= 0 && frame >= cl->frames) break;
            if (cl->seconds >= 0 && now >= cl->seconds - 1e-9) break;
            if (!script.runDue(engine, now, error)) return fail(error, 2);
            if (window && !cl->screenshot.empty() && !shotTaken && now >= cl->screenshotAt) {
                window->requestScreenshot(cl->screenshot);
                shotTaken = true;
            }
            float dt = virtualFrameSeconds;
            if (window) {
                if (!window->pumpEvents()) break;
                // The command line's rate, for measuring, wins over the settings'.
                const int fps = cl->fps.value_or(engine.targetFrameRate());
                dt = pacer.nextFrame(fps);
                // A spike is not the rate the machine holds: the 3-D resolution follows the
                // frames around it, and would otherwise drop for every shader the driver builds.
                if (pacer.previousFrameSpiked()) releaseFreedHeap();
                else window->frameWorked(pacer.busySeconds(), fps);
            }
            engine.frame(dt);
            if (engine.quitRequested()) break;
            if (window && !window->screenshotError().empty()) return fail(window->screenshotError(), 1);
            // Without a time limit, a run with a screenshot ends once it is saved, and a
            // scripted run once its last line has run.
            const bool done = !cl->screenshot.empty() ? shotTaken && !window->screenshotPending()
                                                      : !cl->script.empty() && script.finished();
            if (cl->frames < 0 && cl->seconds < 0 && done) break;
        }
        const std::optional<float> resolutionScale =
            window ? std::optional<float>(window->resolutionScale()) : std::nullopt;
        if (!cl->report.empty() && !writeReport(engine, cl->report, resolutionScale, error))
            return fail(cl->report + ": cannot write the report (" + error + ")", 1);
    } catch (const AssetError& e) {
        return fail(e.what(), 1);
    } catch (const std::exception& e) {
        return fail(std::string("internal error: ") + e.what(), 1);
    }
    return 0;
}
