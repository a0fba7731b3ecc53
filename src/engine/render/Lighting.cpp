#include "engine/render/Lighting.h"

#include <algorithm>
#include <cmath>

namespace cf {

namespace {
// The narrowest field of view the truck's own cameras use.
constexpr float kPlainFovYDegrees = 50.0f;
} // namespace

Fog fogThroughLens(const Fog& fog, float fovYDegrees) {
    const float halfFov = glm::radians(std::clamp(fovYDegrees, 1.0f, kPlainFovYDegrees)) * 0.5f;
    const float zoom = std::tan(glm::radians(kPlainFovYDegrees) * 0.5f) / std::tan(halfFov);
    Fog seen = fog;
    seen.densityPerM /= zoom;
    seen.startM *= zoom;
    seen.endM *= zoom;
    return seen;
}

} // namespace cf
