#pragma once
#include "engine/render/Handles.h"

#include <glm/glm.hpp>

namespace cf {

// How a surface looks. Colours are sRGB as picked in an editor; the renderer linearises them.
struct RenderMaterial {
    glm::vec4 baseColour{1.0f};     // RGBA, multiplied with the albedo texture
    TextureId albedo;               // optional
    TextureId normalMap;            // optional, tangent space, +y up (green up)
    glm::vec2 uvScale{1.0f};        // applied to uv set 0 before the offset
    glm::vec2 uvOffset{0.0f};
    float smoothness = 0.3f;        // 0 rough/matte .. 1 mirror-like highlight
    float metallic = 0.0f;          // 0..1: tints the highlight with the base colour
    glm::vec3 emission{0.0f};       // sRGB colour added unlit (lamps, tail lights)
    float emissionIntensity = 1.0f;
    bool useVertexColour = false;
    bool doubleSided = false;
    bool transparent = false;       // alpha blended, drawn after opaque, no shadow
    bool receivesShadows = true;    // false: the sun's shadows leave it lit (marks on the ground)

    friend bool operator==(const RenderMaterial&, const RenderMaterial&) = default;
};

} // namespace cf
