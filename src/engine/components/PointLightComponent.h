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

    void configure(const Fields& f) override {
        color = vec3(f.getColor("color", vec4(color, 1)));
        range = f.getFloat("range", range);
        intensity = f.getFloat("intensity", intensity);
    }
};

} // namespace cf
