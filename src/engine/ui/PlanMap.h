#pragma once
#include "engine/math/MathUtil.h"

#include <vector>

namespace cf {

class GameObject;

// Objects seen from above, as a map: every mesh's footprint in its own colour, lowest first.
struct PlanMap {
    struct Shape {
        std::vector<vec2> outline; // x and z in metres, around the footprint
        vec4 colour{1};
        float top = 0; // m, for the drawing order
    };
    std::vector<Shape> shapes; // lowest first
    vec2 min{0}, max{0};       // m, the part of the ground the map shows

    // Adds the footprints of `root` and its active parts; `root` itself may be switched off
    // (a template at rest, a stadium that waits for its run).
    void add(GameObject& root);
    // Puts the shapes in drawing order and takes the bounds; call once every object is added.
    void finish();
};

} // namespace cf
