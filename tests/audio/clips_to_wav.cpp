// Usage: audio_clips_to_wav <folder>  — writes <folder>/<clip>.wav for every library clip and
// prints how long each synthesiser takes.
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/audio/Synth.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Works in two separate passes: it times each synthesiser on its own and throws the samples away,
// then builds the whole library and saves that. The files therefore come from the library's
// default seed, not from the seed used for timing.
int main(int argc, char** argv) {
    using namespace cf::synth;
    // Without an argument the files go to the current folder.
    const std::string folder = argc > 1 ? argv[1] : ".";
    const std::uint64_t seed = 7;
    // The lambdas hold `seed` by reference, so they must not outlive main's locals. Listing them
    // does no synthesis yet; each runs when the loop below calls it.
    const std::vector<std::pair<const char*, std::function<std::vector<float>()>>> timed{
        {"engine_front_on", [&] { return engineLoop(EngineEnd::Front, Throttle::On, seed); }},
        {"engine_front_off", [&] { return engineLoop(EngineEnd::Front, Throttle::Off, seed); }},
        {"engine_rear_on", [&] { return engineLoop(EngineEnd::Rear, Throttle::On, seed); }},
        {"engine_rear_off", [&] { return engineLoop(EngineEnd::Rear, Throttle::Off, seed); }},
        {"crowd", [&] { return crowdLoop(seed); }},
        {"rain", [&] { return rainLoop(seed); }},
        {"skid", [&] { return skidLoop(seed); }},
        {"wheel_thump", [&] { return wheelThump(seed); }},
        {"tyre_impact", [&] { return tyreImpact(seed); }},
        {"impact_metal", [&] { return propImpact(PropMaterial::Metal, seed); }},
        {"impact_wood", [&] { return propImpact(PropMaterial::Wood, seed); }},
        {"impact_plastic", [&] { return propImpact(PropMaterial::Plastic, seed); }},
    };
    double total = 0;
    for (const auto& [name, make] : timed) {
        const auto start = std::chrono::steady_clock::now();
        // Only the call is timed. The samples are kept for the printed length, their count divided
        // by the sample rate.
        const std::vector<float> samples = make();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        std::printf("%-18s %7.1f ms  %6.2f s\n", name, ms,
                    static_cast<double>(samples.size()) / kSynthRateHz);
    }
    std::printf("%-18s %7.1f ms (one thread, engine mixes not included)\n", "sum", total);

    // Builds everything afresh, so the time it reports is not the sum above.
    const cf::ClipLibrary library = cf::ClipLibrary::build();
    std::printf("ClipLibrary::build %.1f ms\n", library.buildMilliseconds());
    for (const auto& [name, clip] : library.clips()) {
        const std::string path = folder + "/" + name + ".wav";
        // The first file that cannot be written ends the program with status 1; files already
        // written stay.
        if (!cf::saveWav(*clip, path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
