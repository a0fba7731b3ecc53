#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Lighting.h"

#include <optional>
#include <vector>

namespace cf {

class StadiumGenerator;

// The time of day, fog and rain of a scene: sky, sun, ambient light, fog colour, rain and the
// stadium's border lamps. Every list is indexed by the time of day (0 "Day", 1 "Sunset",
// 2 "Evening", 3 "Night"); entry 3's sky is also the sky of any foggy scene.
class WeatherManager : public Component {
public:
    std::vector<std::optional<SkySettings>> skyboxes; // empty: no sky
    std::vector<vec3> sunRotations;                   // Euler degrees
    std::vector<vec4> sunColors;
    std::vector<vec4> skyColors;     // ambient from above
    std::vector<vec4> equatorColors; // ambient from the horizon
    std::vector<vec4> fogColorColors;
    std::vector<vec4> fogColorColorsWhenFoggy;
    std::vector<float> lightIntensity;
    // Drops per second at full rain. The rain effect runs at this rate times the rain
    // intensity (0 to 1): 1.1 drops per second at full rain would show no rain at all.
    float rainDropsPerSecond = 1500;
    // Handed over by the run before each change: its stadium, whose lamps day switches off,
    // and whether its world has no lamps and takes a blue moon at evening and night.
    Ref<StadiumGenerator> stadium;
    bool blueMoonlight = false;

    void configure(const Fields& f) override;
    void setTimeOfDay(int i, bool foggy, float rainIntensity);
};

} // namespace cf
