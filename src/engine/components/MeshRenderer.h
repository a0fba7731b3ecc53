#pragma once
#include "engine/core/Component.h"
#include "engine/render/MeshData.h"

#include <string>
#include <vector>

namespace cf {

// Surface look of one material slot. Renderers own their materials by value, so two
// instances of one template never share paint.
struct Material {
    vec4 color{1};           // the "_Color" property
    std::string texture;     // a generated texture's name; empty for none
    std::string normalMap;   // likewise
    vec2 tiling{1};
    vec4 emission{0};        // rgb glow, a unused
    float smoothness = 0.3f; // 0 matte .. 1 glossy

    // Shader-style property access; "_Color" is the base colour.
    void setColor(const std::string& property, const vec4& value);
};

// What a mesh is made from: a generated primitive with its dimensions.
struct MeshShape {
    std::string primitive = "box"; // box, cylinder, sphere, wedge, tyre, plane
    vec3 size{1};                   // metres: box extents; cylinder/tyre diameter, width, diameter
    int segments = 24;
};

// The triangles of a shape, for drawing and for mesh colliders alike.
MeshData buildMesh(const MeshShape& shape);

class MeshRenderer : public Component {
public:
    MeshShape shape;
    std::vector<Material> materials;
    bool castShadows = true;

    void configure(const Fields& f) override;
};

} // namespace cf
