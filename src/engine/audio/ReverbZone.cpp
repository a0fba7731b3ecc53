/*
 * Maps preset names to reverb presets and works out how strongly a zone reaches the listener from
 * the distance alone.
 */
#include "engine/audio/ReverbZone.h"

#include <array>
#include <glm/geometric.hpp>
#include <utility>

namespace cf {

std::optional<ReverbPreset> reverbPresetFromName(std::string_view name) {
    // The size must match the entries: a spare slot would hold an empty name mapped to Generic.
    static constexpr std::array<std::pair<std::string_view, ReverbPreset>, 8> names{{
        {"generic", ReverbPreset::Generic},
        {"room", ReverbPreset::Room},
        {"arena", ReverbPreset::Arena},
        {"hangar", ReverbPreset::Hangar},
        {"garage", ReverbPreset::Garage},
        {"cave", ReverbPreset::Cave},
        {"plain", ReverbPreset::Plain},
        {"city", ReverbPreset::City},
    }};
    for (const auto& [key, preset] : names) {
        if (key == name) {
            return preset;
        }
    }
    return std::nullopt;
}

float reverbZoneWeight(const ReverbZone& zone, const glm::vec3& listenerPosition) {
    if (!zone.enabled) {
        return 0;
    }
    const float distance = glm::distance(zone.position, listenerPosition);
    // Testing the inner radius first also settles zones whose maxDistance is not above
    // minDistance; they never reach the division below.
    if (distance <= zone.minDistance) {
        return 1;
    }
    if (distance >= zone.maxDistance) {
        return 0;
    }
    // With radii 10 and 15, a listener at 12 gets 1 - 2 / 5 = 0.6.
    return 1 - (distance - zone.minDistance) / (zone.maxDistance - zone.minDistance);
}

} // namespace cf
