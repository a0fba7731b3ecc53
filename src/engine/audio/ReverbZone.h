#pragma once
#include <glm/vec3.hpp>

#include <optional>
#include <string_view>

namespace cf {

enum class ReverbPreset { Generic, Room, Arena, Hangar, Garage, Cave, Plain, City };

// "arena", "garage", ... (lower case); nullopt for an unknown name.
std::optional<ReverbPreset> reverbPresetFromName(std::string_view name);

// A sphere of reverberation: full inside minDistance, fading out linearly to none at maxDistance.
struct ReverbZone {
    glm::vec3 position{0};   // world metres
    float minDistance = 10;  // metres
    float maxDistance = 15;  // metres
    ReverbPreset preset = ReverbPreset::Generic;
    bool enabled = true;
};

// How much of the zone the listener hears, 0..1 (0 for a disabled zone).
float reverbZoneWeight(const ReverbZone& zone, const glm::vec3& listenerPosition);

} // namespace cf
