#pragma once
#include "engine/core/Scene.h"
#include "engine/render/Lighting.h"

namespace cf {

// The light, sky, fog and rain of a scene, as its weather sets them and the renderer
// draws them.
struct SceneEnvironment : SceneExtension {
    explicit SceneEnvironment(Scene&) {}
    SunLight sun;
    AmbientLight ambient;
    Fog fog;
    SkySettings sky;
    float rainDropsPerSecond = 0;
};

} // namespace cf
