#pragma once
#include "engine/render/Camera.h"
#include "engine/render/Handles.h"
#include "engine/render/Lighting.h"
#include "engine/render/Shadows.h"

#include <glm/glm.hpp>

#include <vector>

namespace cf {

class ParticleSystem;

struct DrawItem {
    MeshId mesh;
    MaterialId material;
    glm::mat4 model{1.0f};  // object to world, metres
    bool castsShadow = true;
    // A closed opaque box filling its mesh's bounds: the draws it hides are skipped.
    bool occludes = false;
};

// A depth-of-field-like blur. Distances are mapped to 0..1 as sqrt(distance / camera far), so
// the near half of the range gets most of the scale. Pixels whose mapped distance lies within
// `area` / 2 of `offset` stay sharp; blur grows over another `area` beyond the band edges up
// to `maxRadiusPx`.
struct BlurSettings {
    bool enabled = false;
    float area = 0.3f;
    float offset = 0.2f;
    float maxRadiusPx = 6.0f;
};

// Side-by-side: left eye in the left half of the window, right eye in the right half.
struct StereoSettings {
    bool enabled = false;
    float eyeSeparationM = 0.064f;
};

// Everything one frame draws. The caller refills it each frame; clear() keeps capacity so
// nothing is allocated once the scene has been drawn once.
struct RenderScene {
    Camera camera;
    SunLight sun;
    AmbientLight ambient;
    std::vector<PointLight> pointLights;  // the first kMaxPointLights light the frame
    Fog fog;
    SkySettings sky;
    ShadowSettings shadows;
    BlurSettings blur;
    StereoSettings stereo;
    // The share of the window's width and height the 3-D scene is drawn at (0.25..1), then
    // stretched over the window: fewer pixels to shade when the frame rate cannot be held.
    float resolutionScale = 1;
    std::vector<DrawItem> items;
    std::vector<const ParticleSystem*> particles;  // not owned; alive until render returns
    float exposure = 1.0f;

    void clearItems() {
        items.clear();
        pointLights.clear();
        particles.clear();
    }
};

} // namespace cf
