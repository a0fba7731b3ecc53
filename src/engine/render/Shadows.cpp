/*
 * Turns a graphics level into shadow settings and shrinks the map's side to suit a scene drawn
 * below window size.
 */
#include "engine/render/Shadows.h"

#include <algorithm>
#include <cmath>

namespace cf {

ShadowSettings shadowSettingsForQuality(int quality) {
    switch (std::clamp(quality, 0, 4)) {
    case 0:
        // No shadows: the map only completes the shader's sampler, so the smallest will do.
        return {false, false, 256, 60.0f, 0};
    case 1:
        return {true, false, 1024, 50.0f, 0};
    case 2:
        return {true, false, 1024, 60.0f, 0};
    case 3:
        return {true, false, 2048, 70.0f, 0};
    default:
        return {true, true, 2048, 90.0f, 1};
    }
}

int shadowResolutionForScale(int resolution, float resolutionScale) {
    if (resolutionScale >= 1)
        return resolution;
    constexpr int step = 128, smallest = 256;
    const float steps = static_cast<float>(resolution) * std::max(resolutionScale, 0.0f) / step;
    // 2048 at scale 0.5 makes 8 steps, so 1024; 1024 at 0.1 rounds to one step and is lifted to
    // 256. The outer min stops that floor from enlarging a smaller map.
    return std::min(resolution, std::max(smallest, static_cast<int>(std::lround(steps)) * step));
}

} // namespace cf
