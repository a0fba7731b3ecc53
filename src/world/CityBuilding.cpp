#include "world/CityBuilding.h"

#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

constexpr float glassProud = 0.06f;  // m the windows stand out of the wall
constexpr float pillarProud = 0.12f; // m the pillars stand out, past the glass
constexpr float pillarWidth = 0.7f;  // m

} // namespace

void CityBuilding::configure(const Fields& f) {
    footprint = f.getVec2("footprint", footprint);
    if (footprint.x < 2 || footprint.y < 2) f.fail("footprint", "must be at least 2 m each way");
    floors = f.getInt("floors", floors);
    if (floors < 1) f.fail("floors", "must be at least 1");
    floorHeight = f.getFloat("floorHeight", floorHeight);
    if (floorHeight < 2) f.fail("floorHeight", "must be at least 2 m");
    wallColor = f.getColor("wallColor", wallColor);
    roofColor = f.getColor("roofColor", roofColor);
    windowColor = f.getColor("windowColor", windowColor);
    pillarSpacing = f.getFloat("pillarSpacing", pillarSpacing);
    if (pillarSpacing < 1) f.fail("pillarSpacing", "must be at least 1 m");
}

void CityBuilding::awake() {
    auto box = [&](const char* name, vec3 centre, vec3 size, vec4 color, float smoothness) -> GameObject& {
        GameObject& o = scene().createObject(name, &transform());
        o.transform().localPosition = centre;
        auto& renderer = o.addComponent<MeshRenderer>();
        renderer.shape.size = size;
        Material material;
        material.color = color;
        material.smoothness = smoothness;
        renderer.materials = {material};
        return o;
    };
    const float h = height();
    GameObject& walls = box("Walls", vec3(0, h / 2, 0), vec3(footprint.x, h, footprint.y), wallColor, 0.15f);
    walls.addComponent<BoxColliderComponent>().size = vec3(footprint.x, h, footprint.y);
    scene().awaken(walls);
    scene().awaken(box("Roof", vec3(0, h + 0.3f, 0), vec3(footprint.x + 0.4f, 0.6f, footprint.y + 0.4f), roofColor, 0.1f));

    // Each floor's windows: one band of glass round the building, lit or dark as a whole.
    // Pillars through the building split the bands into windows.
    for (int floor = 0; floor < floors; ++floor) {
        const vec3 centre(0, (floor + 0.55f) * floorHeight, 0);
        const vec3 size(footprint.x + 2 * glassProud, floorHeight * 0.5f, footprint.y + 2 * glassProud);
        GameObject& pane = box("Window", centre, size, windowColor, 0.85f);
        pane.tag = "Light";
        pane.getComponent<MeshRenderer>()->castShadows = false;
        scene().awaken(pane);
    }
    const int acrossX = std::max(1, static_cast<int>(std::lround(footprint.x / pillarSpacing)));
    const int acrossZ = std::max(1, static_cast<int>(std::lround(footprint.y / pillarSpacing)));
    for (int k = 1; k < acrossX; ++k)
        scene().awaken(box("Pillar", vec3(-footprint.x / 2 + k * footprint.x / acrossX, h / 2, 0),
                           vec3(pillarWidth, h, footprint.y + 2 * pillarProud), wallColor, 0.15f));
    for (int k = 1; k < acrossZ; ++k)
        scene().awaken(box("Pillar", vec3(0, h / 2, -footprint.y / 2 + k * footprint.y / acrossZ),
                           vec3(footprint.x + 2 * pillarProud, h, pillarWidth), wallColor, 0.15f));
}

} // namespace cf
