#pragma once
#include "engine/render/MeshData.h"
#include "engine/spline/SplineCurve.h"

#include <vector>

namespace cf {

// What is swept along a curve: a cross-section and how its texture repeats.
struct LoftSettings {
    // The cross-section, m, from the road's left edge to its right: x across (to the right of
    // the direction of travel), y up. Two points make a flat strip.
    std::vector<glm::vec2> profile{{-5, 0}, {5, 0}};
    // Copies of the segment laid along the whole curve: the texture's v runs 0..1 over each.
    int segmentCount = 1;
    // Cross-sections stand at equal distances along the curve, no further apart than this, m.
    float sampleSpacingM = 1.0f;
};

// The surface swept along `curve`: normals, tangents and uv set 0 (u 0..1 across the
// profile, v along the road). Upward-facing for a profile laid left to right. Empty for a
// curve without length, a profile of fewer than two points or no segment.
MeshData loft(const SplineCurve& curve, const LoftSettings& settings);

} // namespace cf
