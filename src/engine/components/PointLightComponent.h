#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace cf {

// A lamp: light that fades to nothing at `range`.
class PointLightComponent : public Component {
public:
    vec3 color{1, 0.95f, 0.85f};
    float range = 30; // metres
    float intensity = 1;
    // Where the light acts from, in the lamp's own axes: a floodlight's head sits high behind
    // the stands, but the pool it throws is best lit from a point out over the floor.
    vec3 throwOffset{0}; // metres

    void configure(const Fields& f) override {
        throwOffset = f.getVec3("throwOffset", throwOffset);
        color = vec3(f.getColor("color", vec4(color, 1)));
        range = f.getFloat("range", range);
        intensity = f.getFloat("intensity", intensity);
    }
};

} // namespace cf
