#pragma once
#include "engine/core/Component.h"

namespace cf {

// A block of flats or offices built from a few numbers: walls that the trucks hit, a roof,
// a band of windows round every floor and pillars that split the bands into windows. The
// window bands are tagged "Light", so a NightLights on the building lights some after dark.
// One object per floor and a few more: a city holds a hundred buildings.
class CityBuilding : public Component {
public:
    vec2 footprint{12, 12};   // x width, z depth, m
    int floors = 4;           // >= 1
    float floorHeight = 3.2f; // m
    vec4 wallColor{0.75f, 0.72f, 0.66f, 1};
    vec4 roofColor{0.3f, 0.3f, 0.32f, 1};
    vec4 windowColor{0.16f, 0.2f, 0.26f, 1}; // the glass by day
    float pillarSpacing = 6;  // m between the pillars that split the windows

    void configure(const Fields& f) override;
    void awake() override;

    float height() const { return floors * floorHeight; }
};

} // namespace cf
