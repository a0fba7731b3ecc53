#pragma once
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

class AudioSystem;
class GeneratedCache;

// Every sound the game synthesises at start-up, by name: "engine_front_on", "engine_front_off",
// "engine_rear_on", "engine_rear_off", "engine_interior" (on the throttle, as heard in the cab),
// "engine_interior_off" (off it, likewise), "engine_exterior", "crowd",
// "wheel_thump", "tyre_impact", "skid", "impact_metal", "impact_wood", "impact_plastic", "rain".
class ClipLibrary {
public:
    static constexpr std::uint64_t kDefaultSeed = 0xC0FFEE;

    // Bump when a synthesiser changes what it makes, or the kept sample format changes, so that
    // no cached clip of the old recipe is read.
    static constexpr int kRecipeRevision = 3;

    // The same seed gives the same sounds. With a cache, clips kept there are read instead of
    // made, and made ones are kept.
    static ClipLibrary build(std::uint64_t seed = kDefaultSeed, const GeneratedCache* cache = nullptr);
    static const std::vector<std::string_view>& names();
    // Clips meant to be played with loop on.
    static bool isLoop(std::string_view name);

    // Every clip to `audio`, which keeps the only copies of their samples (on its device) or none
    // (silent): the clips play on `audio` alone from then on (see AudioSystem::takeOver).
    void handOver(AudioSystem& audio);

    // nullptr (logged) for an unknown name.
    ClipPtr get(std::string_view name) const;
    const std::map<std::string, ClipPtr, std::less<>>& clips() const { return clips_; }
    // Wall time build() took.
    double buildMilliseconds() const { return buildMilliseconds_; }

private:
    std::map<std::string, ClipPtr, std::less<>> clips_;
    double buildMilliseconds_ = 0;
};

} // namespace cf
