/*
 * Reduces object trees to coloured ground outlines as seen from above. add() walks a tree and
 * turns each object with a mesh and a material into one outline in world x and z, taken from the
 * mesh's bounding box; it can be called for several roots. finish() then sorts the outlines by
 * height and measures them, and until it runs the bounds do not cover what was added.
 */
#include "engine/ui/PlanMap.h"

#include "engine/components/MeshRenderer.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

// The surface colour as the map shows it: textured surfaces by what they depict.
vec4 mapColour(const Material& m) {
    if (m.texture == "crowd" || m.texture == "stands") return vec4(0.42f, 0.45f, 0.55f, 1);
    if (m.texture == "dirt") return vec4(0.6f, 0.42f, 0.26f, 1);
    if (m.texture == "tarmac") return vec4(0.32f, 0.32f, 0.35f, 1);
    return m.color;
}

template <class F> void visit(GameObject& o, F&& f, bool root = true) {
    // A switched-off child is left out with everything below it.
    if (!root && !o.activeSelf()) return;
    f(o);
    for (Transform* child : o.transform().children()) visit(child->gameObject(), f, false);
}

} // namespace

void PlanMap::add(GameObject& root) {
    visit(root, [&](GameObject& o) {
        const auto* r = o.getComponent<MeshRenderer>();
        if (!r || r->materials.empty()) return;
        const glm::mat4 m = o.transform().localToWorld();
        // A mesh made in code (a floor sized to its stadium) covers its own vertices, not the
        // editor's stand-in shape.
        vec3 lo = r->shape.size * -0.5f, hi = r->shape.size * 0.5f;
        if (const MeshData* own = r->ownMesh(); own && !own->positions.empty()) {
            // Starting from a vertex rather than zero keeps the origin out of the box of a mesh
            // that lies away from it.
            lo = hi = own->positions.front();
            for (const vec3& p : own->positions) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
        const vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
        Shape shape;
        shape.colour = mapColour(r->materials.front());
        const bool round = r->shape.primitive == "cylinder" || r->shape.primitive == "sphere" || r->shape.primitive == "tyre";
        const int corners = round ? 16 : 4;
        for (int i = 0; i < corners; ++i) {
            const float a = (static_cast<float>(i) + 0.5f) / static_cast<float>(corners) * 6.2831853f;
            // Corners go round in order, so the outline does not cross itself: for a box (-x,-z),
            // (+x,-z), (+x,+z), (-x,+z).
            const vec3 local = centre + (round ? vec3(std::cos(a) * half.x, 0, std::sin(a) * half.z)
                                               : vec3(i == 0 || i == 3 ? -half.x : half.x, 0, i < 2 ? -half.z : half.z));
            const vec3 world = vec3(m * glm::vec4(local, 1));
            shape.outline.emplace_back(world.x, world.z);
        }
        shape.top = vec3(m * glm::vec4(centre.x, hi.y, centre.z, 1)).y;
        shapes.push_back(std::move(shape));
    });
}

void PlanMap::finish() {
    // Stable, so shapes of equal height keep the order they were added in.
    std::stable_sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) { return a.top < b.top; });
    if (shapes.empty()) return;
    min = max = shapes.front().outline.front();
    for (const Shape& s : shapes)
        for (vec2 p : s.outline) {
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
}

} // namespace cf
