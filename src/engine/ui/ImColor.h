#pragma once
// Shared by the ImGui-drawing sources of the UI.
#include "engine/math/MathUtil.h"

#include <imgui.h>

namespace cf {

// 0..1 RGBA, clamped, as ImGui's packed colour.
inline ImU32 toColor(vec4 c) {
    c = glm::clamp(c, vec4(0), vec4(1));
    return IM_COL32(int(c.r * 255), int(c.g * 255), int(c.b * 255), int(c.a * 255));
}

} // namespace cf
