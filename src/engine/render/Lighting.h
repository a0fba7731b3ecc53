#pragma once
#include <glm/glm.hpp>

#include <cstddef>

namespace cf {

inline constexpr std::size_t kMaxPointLights = 8;

struct SunLight {
    glm::vec3 direction{0.3f, -0.8f, 0.5f};  // the way the light travels (need not be unit)
    glm::vec3 colour{1.0f, 0.96f, 0.9f};     // sRGB
    float intensity = 1.0f;
};

// Hemisphere ambient: surfaces facing up see the sky colour, sideways the horizon, down the
// ground.
struct AmbientLight {
    glm::vec3 skyColour{0.55f, 0.65f, 0.8f};
    glm::vec3 horizonColour{0.6f, 0.6f, 0.6f};
    glm::vec3 groundColour{0.3f, 0.27f, 0.22f};
    float intensity = 1.0f;
};

struct PointLight {
    glm::vec3 positionM{0.0f};
    glm::vec3 colour{1.0f};  // sRGB
    float rangeM = 10.0f;    // light reaches zero here
    float intensity = 1.0f;
};

enum class FogMode { ExponentialSquared, Linear };

struct Fog {
    bool enabled = false;
    FogMode mode = FogMode::ExponentialSquared;
    glm::vec3 colour{0.7f, 0.75f, 0.8f};  // sRGB
    float opacity = 1.0f;                 // how much of the colour the thickest fog shows
    float densityPerM = 0.01f;            // exponential squared
    float startM = 20.0f;                 // linear
    float endM = 300.0f;                  // linear
};

// `fog` as a camera with a vertical field of view of `fovYDegrees` shows it: a lens zoomed in
// past a plain view brings what it frames that much nearer, so the fog thins by the zoom too;
// otherwise a far zoomed camera would show its subject washed out. Plain and wide views
// are unchanged.
Fog fogThroughLens(const Fog& fog, float fovYDegrees);

// The procedural sky for one time of day.
struct SkySettings {
    bool enabled = true;  // without a sky the background stays black
    glm::vec3 zenithColour{0.25f, 0.45f, 0.85f};  // sRGB
    glm::vec3 horizonColour{0.7f, 0.8f, 0.95f};
    glm::vec3 groundColour{0.35f, 0.33f, 0.3f};   // below the horizon
    glm::vec3 sunColour{1.0f, 0.95f, 0.85f};
    float sunSizeDegrees = 1.5f;                  // angular radius of the disc
    float sunGlow = 0.3f;                         // 0..1 halo strength around the disc
    float starDensity = 0.0f;                     // 0 none .. 1 dense, for night
    float cloudCover = 0.0f;                      // 0 clear .. 1 overcast
    glm::vec3 cloudColour{1.0f};
};

} // namespace cf
