#pragma once
#include "engine/components/MeshRenderer.h"
#include "engine/core/Component.h"

#include <glm/gtc/type_precision.hpp>

#include <vector>

namespace cf {

using Rgba8 = glm::u8vec4; // 0..255 per channel

// One section of the ring of skid marks: a point along a strip with its two edges.
struct SkidMarkSection {
    vec3 Pos{0};    // centre: the contact point lifted off the ground
    vec3 Normal{0}; // of the ground
    vec4 Tangent{0}; // across the strip, w = 1
    vec3 Posl{0};   // left edge
    vec3 Posr{0};   // right edge
    Rgba8 Colour{0}; // alpha: the mark's opacity
    int LastIndex = 0; // previous section of the strip; -1: the strip starts here
};

// Every skid mark of the scene in one mesh: a fixed ring of sections whose quads are
// rewritten in place, the oldest overwritten once the ring is full. The mesh never grows and
// each new section sends only its own four vertices and six indices to the renderer.
class Skidmarks : public Component {
public:
    static constexpr int MaxSkidMarks = 2048;     // sections in the ring
    static constexpr float contact_Offset = 0.02f; // m off the ground, against z-fighting
    static constexpr float MinDistance = 0.25f;    // m between two sections of a strip
    static constexpr float MinDistanceSquare = MinDistance * MinDistance;
    static constexpr float MaxOpacity = 1.0f;

    Material skidmarksMaterial; // drawn alpha blended with the sections' colours
    float SkidmarkWidth = 0.5f; // m

    void configure(const Fields& f) override;
    void awake() override;

    // Opacity 0..1 (above counts as 1) as the alpha of black; -1 below 0 or when it rounds to 0.
    int AddSkidMark(const vec3& pos, const vec3& normal, float opacity, int lastIndex);
    // Adds a section after `lastIndex` (-1: a new strip) and returns its index; returns
    // `lastIndex` when the point is too close to that section to add one, -1 for a clear colour.
    // A point too far from `lastIndex` starts a new strip.
    int AddSkidMark(const vec3& pos, const vec3& normal, Rgba8 colour, int lastIndex);

    const SkidMarkSection& section(int index) const { return skidmarks[static_cast<size_t>(index)]; }
    int nextIndex() const { return markIndex; }
    const MeshData& marksMesh() const { return *mr->ownMesh(); }

private:
    void UpdateSkidmarksMesh();

    int markIndex = 0;
    std::vector<SkidMarkSection> skidmarks;
    MeshRenderer* mr = nullptr;
    Rgba8 black{0, 0, 0, 255};
};

} // namespace cf
