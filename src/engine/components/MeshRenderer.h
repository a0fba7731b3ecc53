#pragma once
#include "engine/core/Component.h"
#include "engine/render/MeshData.h"
#include "engine/render/Primitives.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
    bool vertexColours = false; // the mesh's colours (alpha too) multiply `color`
    bool transparent = false;   // alpha blended over what is behind, casting no shadow
    bool receivesShadows = true; // false: shadows falling on it leave it lit

    // Shader-style property access; "_Color" is the base colour.
    void setColor(const std::string& property, const vec4& value);
    bool operator==(const Material&) const = default;
};

// A material slot as data gives it: color, texture, normalMap, tiling, emission, smoothness,
// vertexColours, transparent and receivesShadows.
Material readMaterial(const Fields& f);

// What a mesh is made from: a generated primitive with its dimensions.
struct MeshShape {
    std::string primitive = "box"; // box, panelbox (faces of segments x segments), cylinder, sphere, wedge, hull, tyre, plane, profile
    vec3 size{1};                   // metres: box extents; cylinder/tyre diameter, width, diameter
    int segments = 24;
    char axis = 'y';                // a cylinder's length runs along this axis: 'x', 'y' or 'z'
    vec2 topScale{1};               // hull: the top face as fractions of the bottom (x, z)
    float topShift = 0;             // hull: metres the top face slides along +z
    int lugCount = 12;              // tyre: lugs per row (two staggered rows)
    float lugDepth = 0.1f;          // tyre: lug depth as a fraction of the tyre's radius
    float rimSize = 0.56f;          // tyre: rim radius as a fraction of the tyre's radius
    std::vector<vec2> outline{};    // profile: (z, y) metres along the top; size.x is the width
    ProfileFaces faces = ProfileFaces::All; // profile: the deck, the sides or both
    float sideDepth = 0;            // profile: metres the sides reach below the outline; 0: ground
    // Texture-coordinate sets beyond the first (1..3) that alternate looks can switch to.
    int uvSets = 1;
    bool operator==(const MeshShape&) const = default;
};

// The triangles of a shape, for drawing and for mesh colliders alike.
MeshData buildMesh(const MeshShape& shape);
// The shape described by the "mesh" fields of `f`, starting from `shape`.
MeshShape readMeshShape(const Fields& f, MeshShape shape = {});

class MeshRenderer : public Component {
public:
    MeshShape shape;
    std::vector<Material> materials;
    bool castShadows = true;
    bool occludes = false; // the mesh is a closed box filling its bounds: what it hides is not drawn

    void configure(const Fields& f) override;

    // A mesh made by game code (a floor, an object's own copy with other uvs), drawn in place
    // of `shape`. Null until set.
    void setMesh(MeshData mesh);
    const MeshData* ownMesh() const { return ownMesh_.get(); }
    // Changes with every setMesh, across all renderers, so a cache keyed by it never confuses
    // one renderer's mesh with another's.
    std::uint64_t ownMeshStamp() const { return ownMeshStamp_; }
    // The triangles drawn: the own mesh, else the shape's.
    MeshData currentMesh() const;
    // The own mesh (null without one) for rewriting a few vertices and indices in place; name
    // them with meshRewritten so that the renderer sends only those. Its sizes must not change:
    // setMesh is for that.
    MeshData* rewritableMesh() { return ownMesh_.get(); }
    void meshRewritten(const MeshRange& range) { rewritten_ = rewritten_.merged(range); }
    // What was rewritten since the last call, for the renderer.
    MeshRange takeRewritten() { return std::exchange(rewritten_, {}); }

private:
    std::shared_ptr<MeshData> ownMesh_;
    std::uint64_t ownMeshStamp_ = 0;
    MeshRange rewritten_;
};

} // namespace cf
