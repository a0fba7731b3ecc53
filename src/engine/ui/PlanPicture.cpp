/*
 * Draws a plan map into an ImGui draw list, scaled to fit a rectangle and centred in it. Drawing
 * by template path builds the map on first use, keeps it in plans_ and passes it to the static
 * overload, which takes any map whose bounds are set.
 */
#include "engine/ui/PlanPicture.h"

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/ImColor.h"

#include <algorithm>
#include <imgui.h>

namespace cf {

const PlanMap& PlanPictures::planOf(const std::string& templatePath, Assets& assets) {
    if (auto it = plans_.find(templatePath); it != plans_.end()) return it->second;
    // Made before loading, so a template that throws leaves an empty plan behind and is not tried
    // and logged again on the next draw.
    PlanMap& plan = plans_[templatePath];
    try {
        plan.add(assets.prefab(templatePath).asset());
    } catch (const std::exception& e) {
        Log::error(std::string("plan picture: ") + e.what());
    }
    plan.finish();
    return plan;
}

void PlanPictures::draw(ImDrawList& dl, const std::string& templatePath, const UiRect& rect, Assets& assets, vec4 tint) {
    draw(dl, planOf(templatePath, assets), rect, tint);
}

void PlanPictures::draw(ImDrawList& dl, const PlanMap& plan, const UiRect& rect, vec4 tint) {
    dl.AddRectFilled(ImVec2(rect.min.x, rect.min.y), ImVec2(rect.max.x, rect.max.y), toColor(vec4(0.08f, 0.1f, 0.13f, 1) * tint));
    const vec2 extent = plan.max - plan.min;
    // An empty plan has no extent: only the background is drawn, and the division below is
    // avoided.
    if (extent.x <= 0 || extent.y <= 0) return;
    const vec2 room = rect.size() * 0.92f;
    // The tighter direction decides: 100 by 50 m in 200 by 200 px has 184 px of room, giving 1.84
    // px per metre.
    const float scale = std::min(room.x / extent.x, room.y / extent.y);
    const vec2 centre = (rect.min + rect.max) * 0.5f, middle = (plan.min + plan.max) * 0.5f;
    // A map may frame less than its shapes cover.
    const vec2 framed = extent * scale * 0.5f;
    dl.PushClipRect(ImVec2(centre.x - framed.x, centre.y - framed.y), ImVec2(centre.x + framed.x, centre.y + framed.y), true);
    std::vector<ImVec2> points;
    for (const PlanMap::Shape& s : plan.shapes) {
        points.clear();
        // +z is up on the map, +x to the right.
        for (vec2 p : s.outline) points.emplace_back(centre.x + (p.x - middle.x) * scale, centre.y - (p.y - middle.y) * scale);
        // Shades from 0.85 at ground level to 1.25 at 12 m and above.
        const float lift = std::clamp(s.top / 12.0f, 0.0f, 1.0f);
        dl.AddConvexPolyFilled(points.data(), static_cast<int>(points.size()),
                               toColor(vec4(vec3(s.colour) * (0.85f + 0.4f * lift), 1) * tint));
    }
    dl.PopClipRect();
}

} // namespace cf
