#pragma once
#include "engine/core/Component.h"

namespace cf {

// A block of flats or offices built from a few numbers: walls that the trucks hit, a roof,
// and rows of windows on every side of every floor. The windows are two meshes: the share
// that has someone at home after dark, tagged "Light" so that a NightLights on the building
// lights it, and the rest. Four objects a building, however tall: a city holds a hundred.
class CityBuilding : public Component {
public:
    vec2 footprint{12, 12};   // x width, z depth, m
    int floors = 4;           // >= 1
    float floorHeight = 3.2f; // m
    float windowPitch = 3;    // m from one window to the next along a wall
    float litShare = 0.45f;   // 0..1 of the windows lit after dark
    vec4 wallColor{0.75f, 0.72f, 0.66f, 1};
    vec4 roofColor{0.3f, 0.3f, 0.32f, 1};
    vec4 windowColor{0.16f, 0.2f, 0.26f, 1}; // the glass by day

    void configure(const Fields& f) override;
    void awake() override;

    float height() const { return floors * floorHeight; }
};

} // namespace cf
