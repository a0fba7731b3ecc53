/*
 * Makes the game's sounds once at start-up, or reads them back from a cache, and hands them out by
 * name. build() tries loadAll() first; one missing or malformed entry drops the whole cached set,
 * and synthesise() then renders all the clips, which are stored one by one. The names live in two
 * places, names() for reading and synthesise() for making, and both must hold the same strings.
 * handOver() comes after build(), because the cache is written from samples the clips still own.
 */
#include "engine/audio/ClipLibrary.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/cache/GeneratedCache.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <span>

namespace cf {
namespace {

using Samples = std::vector<float>;

// FNV-1a, so each clip's seed depends on its name and not on build order.
std::uint64_t seedFor(std::uint64_t seed, std::string_view name) {
    // The base seed is folded into the starting value, so two different base seeds never give the
    // same clip the same result.
    std::uint64_t h = 0xCBF29CE484222325ull ^ seed;
    for (char c : name) {
        // The cast stops a byte above 127 from being sign-extended, which would make the hash
        // depend on whether char is signed.
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    return h;
}

// Entries are named by kind too: "crowd" is also a texture.
std::string entryName(std::string_view clip) { return "clip." + std::string(clip); }

std::uint64_t recipeKey(std::uint64_t seed, std::string_view name) {
    // What shapes the samples goes into the text, so a change to any part misses the old entry.
    // With the default seed the crowd gives "clip crowd seed 12648430 rate 44100 revision 3".
    return GeneratedCache::key("clip " + std::string(name) + " seed " + std::to_string(seed) + " rate " +
                               std::to_string(synth::kSynthRateHz) + " revision " +
                               std::to_string(ClipLibrary::kRecipeRevision));
}

// Every clip from the cache, or nothing when one is missing (they are made together).
std::optional<std::map<std::string, ClipPtr, std::less<>>> loadAll(std::uint64_t seed, const GeneratedCache& cache) {
    std::map<std::string, ClipPtr, std::less<>> clips;
    for (std::string_view name : ClipLibrary::names()) {
        const auto bytes = cache.load(entryName(name), recipeKey(seed, name));
        // An odd byte count cannot be whole 16-bit samples, so it is treated like a missing entry
        // and the caller makes the full set again.
        if (!bytes || bytes->size() % sizeof(std::int16_t) != 0) return std::nullopt;
        std::vector<std::int16_t> pcm(bytes->size() / sizeof(std::int16_t));
        std::memcpy(pcm.data(), bytes->data(), bytes->size());
        clips.emplace(name, makeClip(std::string(name), std::move(pcm), synth::kSynthRateHz));
    }
    return clips;
}

std::map<std::string, Samples, std::less<>> synthesise(std::uint64_t seed) {
    using namespace synth;
    const auto s = [seed](std::string_view name) { return seedFor(seed, name); };

    // Independent renders run side by side; the longest (the crowd) sets the start-up cost.
    const auto later = [](auto render) { return std::async(std::launch::async, render); };
    // The tasks borrow s by reference. This holds even if a later step throws, because a future
    // from std::async waits for its task when destroyed, and these futures are destroyed before s.
    auto crowd = later([&] { return crowdLoop(s("crowd")); });
    auto frontOn = later([&] { return engineLoop(EngineEnd::Front, Throttle::On, s("engine_front_on")); });
    auto frontOff = later([&] { return engineLoop(EngineEnd::Front, Throttle::Off, s("engine_front_off")); });
    auto rearOn = later([&] { return engineLoop(EngineEnd::Rear, Throttle::On, s("engine_rear_on")); });
    auto rearOff = later([&] { return engineLoop(EngineEnd::Rear, Throttle::Off, s("engine_rear_off")); });
    auto rain = later([&] { return rainLoop(s("rain")); });

    std::map<std::string, Samples, std::less<>> samples;
    samples["skid"] = skidLoop(s("skid"));
    samples["wheel_thump"] = wheelThump(s("wheel_thump"));
    samples["tyre_impact"] = tyreImpact(s("tyre_impact"));
    samples["impact_metal"] = propImpact(PropMaterial::Metal, s("impact_metal"));
    samples["impact_wood"] = propImpact(PropMaterial::Wood, s("impact_wood"));
    samples["impact_plastic"] = propImpact(PropMaterial::Plastic, s("impact_plastic"));
    samples["explosion"] = explosion(s("explosion"));
    samples["pickup"] = pickupChime(s("pickup"));
    // The mixes read both raw loops, so these are collected first. A std::map keeps references to
    // its elements valid while others are added, which lets the interior mix read front and rear
    // on its own thread during the insertion below.
    const Samples& front = samples["engine_front_on"] = frontOn.get();
    const Samples& rear = samples["engine_rear_on"] = rearOn.get();
    auto interior = later([&] { return engineMix(front, rear, EngineListener::Interior); });
    samples["engine_exterior"] = engineMix(front, rear, EngineListener::Exterior);
    samples["engine_interior"] = interior.get();
    const Samples& frontLifted = samples["engine_front_off"] = frontOff.get();
    const Samples& rearLifted = samples["engine_rear_off"] = rearOff.get();
    // The cab hears lifting off as a burble too, not the pulling engine.
    samples["engine_interior_off"] = engineMix(frontLifted, rearLifted, EngineListener::Interior);
    samples["crowd"] = crowd.get();
    samples["rain"] = rain.get();
    return samples;
}

} // namespace

const std::vector<std::string_view>& ClipLibrary::names() {
    // A name listed here but not made by synthesise() would make each cached load fail; one made
    // but not listed would be absent whenever the clips come from the cache.
    static const std::vector<std::string_view> all{
        "engine_front_on", "engine_front_off", "engine_rear_on", "engine_rear_off",
        "engine_interior", "engine_interior_off", "engine_exterior", "crowd", "wheel_thump",
        "tyre_impact",     "skid",             "impact_metal",   "impact_wood",
        "impact_plastic",  "rain",             "explosion",      "pickup"};
    return all;
}

bool ClipLibrary::isLoop(std::string_view name) {
    // The prefix covers the seven engine clips, and a new clip whose name starts this way counts
    // as a loop too.
    return name.starts_with("engine_") || name == "crowd" || name == "skid" || name == "rain";
}

ClipLibrary ClipLibrary::build(std::uint64_t seed, const GeneratedCache* cache) {
    const auto started = std::chrono::steady_clock::now();
    auto cached = cache ? loadAll(seed, *cache) : std::nullopt;
    const bool read = cached.has_value();
    ClipLibrary library;
    if (read) {
        library.clips_ = std::move(*cached);
    } else {
        for (const auto& [name, data] : synthesise(seed)) {
            ClipPtr clip = makeClip(name, data, synth::kSynthRateHz);
            // These bytes are what loadAll() copies back into 16-bit samples, in the machine's own
            // byte order. The store has to come before clip is moved into the map.
            if (cache) cache->store(entryName(name), recipeKey(seed, name), std::as_bytes(std::span(clip->samples())));
            library.clips_.emplace(name, std::move(clip));
        }
    }
    library.buildMilliseconds_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    char line[96];
    std::snprintf(line, sizeof line, "audio: %s %zu clips in %.0f ms", read ? "read" : "synthesised",
                  library.clips_.size(), library.buildMilliseconds_);
    Log::info(line);
    return library;
}

void ClipLibrary::handOver(AudioSystem& audio) {
    // Each pointer is moved out and replaced under the same name, so the library keeps no second
    // reference to the full clip. Pointers fetched by get() earlier are not swapped.
    for (auto& [name, clip] : clips_) clip = audio.takeOver(std::move(clip));
}

ClipPtr ClipLibrary::get(std::string_view name) const {
    const auto it = clips_.find(name);
    if (it == clips_.end()) {
        Log::warning("audio: no clip named '" + std::string(name) + "'; see ClipLibrary::names()");
        return nullptr;
    }
    return it->second;
}

} // namespace cf
