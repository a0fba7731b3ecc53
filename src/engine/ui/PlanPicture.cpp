#include "engine/ui/PlanPicture.h"

#include "engine/components/MeshRenderer.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/ImColor.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>

namespace cf {
namespace {

// The surface colour as the map shows it: textured surfaces by what they depict.
vec4 mapColour(const Material& m) {
    if (m.texture == "crowd" || m.texture == "stands") return vec4(0.42f, 0.45f, 0.55f, 1);
    if (m.texture == "dirt") return vec4(0.6f, 0.42f, 0.26f, 1);
    if (m.texture == "tarmac") return vec4(0.32f, 0.32f, 0.35f, 1);
    return m.color;
}

// The template's root may be stored switched off (a stadium waits for its run); its parts count.
template <class F> void visit(GameObject& o, F&& f, bool root = true) {
    if (!root && !o.activeSelf()) return;
    f(o);
    for (Transform* child : o.transform().children()) visit(child->gameObject(), f, false);
}

} // namespace

const PlanPictures::Plan& PlanPictures::planOf(const std::string& templatePath, Assets& assets) {
    if (auto it = plans_.find(templatePath); it != plans_.end()) return it->second;
    Plan& plan = plans_[templatePath];
    try {
        visit(assets.prefab(templatePath).asset(), [&](GameObject& o) {
            const auto* r = o.getComponent<MeshRenderer>();
            if (!r || r->materials.empty()) return;
            const glm::mat4 m = o.transform().localToWorld();
            const vec3 half = r->shape.size * 0.5f;
            Shape shape;
            shape.colour = mapColour(r->materials.front());
            const bool round = r->shape.primitive == "cylinder" || r->shape.primitive == "sphere" || r->shape.primitive == "tyre";
            const int corners = round ? 16 : 4;
            for (int i = 0; i < corners; ++i) {
                const float a = (static_cast<float>(i) + 0.5f) / static_cast<float>(corners) * 6.2831853f;
                const vec3 local = round ? vec3(std::cos(a) * half.x, 0, std::sin(a) * half.z)
                                         : vec3(i == 0 || i == 3 ? -half.x : half.x, 0, i < 2 ? -half.z : half.z);
                const vec3 world = vec3(m * glm::vec4(local, 1));
                shape.outline.emplace_back(world.x, world.z);
            }
            shape.top = vec3(m * glm::vec4(0, half.y, 0, 1)).y;
            plan.shapes.push_back(std::move(shape));
        });
    } catch (const std::exception& e) {
        Log::error(std::string("plan picture: ") + e.what());
    }
    std::stable_sort(plan.shapes.begin(), plan.shapes.end(), [](const Shape& a, const Shape& b) { return a.top < b.top; });
    if (!plan.shapes.empty()) {
        plan.min = plan.max = plan.shapes.front().outline.front();
        for (const Shape& s : plan.shapes)
            for (vec2 p : s.outline) {
                plan.min = glm::min(plan.min, p);
                plan.max = glm::max(plan.max, p);
            }
    }
    return plan;
}

void PlanPictures::draw(ImDrawList& dl, const std::string& templatePath, const UiRect& rect, Assets& assets, vec4 tint) {
    dl.AddRectFilled(ImVec2(rect.min.x, rect.min.y), ImVec2(rect.max.x, rect.max.y), toColor(vec4(0.08f, 0.1f, 0.13f, 1) * tint));
    const Plan& plan = planOf(templatePath, assets);
    const vec2 extent = plan.max - plan.min;
    if (extent.x <= 0 || extent.y <= 0) return;
    const vec2 room = rect.size() * 0.92f;
    const float scale = std::min(room.x / extent.x, room.y / extent.y);
    const vec2 centre = (rect.min + rect.max) * 0.5f, middle = (plan.min + plan.max) * 0.5f;
    std::vector<ImVec2> points;
    for (const Shape& s : plan.shapes) {
        points.clear();
        // +z is up on the map, +x to the right.
        for (vec2 p : s.outline) points.emplace_back(centre.x + (p.x - middle.x) * scale, centre.y - (p.y - middle.y) * scale);
        const float lift = std::clamp(s.top / 12.0f, 0.0f, 1.0f);
        dl.AddConvexPolyFilled(points.data(), static_cast<int>(points.size()),
                               toColor(vec4(vec3(s.colour) * (0.85f + 0.4f * lift), 1) * tint));
    }
}

} // namespace cf
