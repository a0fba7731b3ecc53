#pragma once
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace cf {

// One time of day as the sky, sun, ambient light and fog show it.
struct Sky {
    std::string name;
    vec4 zenithColor{0.3f, 0.5f, 0.9f, 1}, horizonColor{0.8f, 0.85f, 0.95f, 1};
    vec3 sunAngles{50, -30, 0}; // Euler degrees of the sun's rotation
    vec4 sunColor{1};
    float sunIntensity = 1;
    vec4 ambientSky{0.5f, 0.6f, 0.7f, 1}, ambientHorizon{0.5f, 0.5f, 0.5f, 1};
    vec4 fogColor{0.7f, 0.75f, 0.8f, 1};
    bool lampsOn = false;
    float stars = 0;  // 0..1
    float clouds = 0; // 0..1
};

// The time of day, fog and rain of a scene.
class WeatherManager : public Component {
public:
    std::vector<Sky> skyboxes;
    float fogDensity = 0.012f; // per metre, exponential squared
    int dayTime = 0;
    bool foggy = false;
    float rain = 0;

    void configure(const Fields& f) override;
    void setTimeOfDay(int time, bool fog, float rainIntensity);
};

} // namespace cf
