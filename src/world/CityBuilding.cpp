/*
 * Builds a whole building as child objects when it awakes: walls with a collider, a roof slab, and
 * all windows merged into two meshes, one lit and one dark. Merging keeps the number of objects
 * fixed however many windows there are. Each window's world position is hashed to choose its mesh,
 * so the pattern repeats from run to run but differs between places. configure sets the sizes and
 * their limits before awake uses them.
 */
#include "world/CityBuilding.h"

#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cf {
namespace {

constexpr float glassProud = 0.03f; // m the panes stand out of the wall
constexpr float glassWidth = 0.6f;  // of the window pitch; the rest is wall between windows
constexpr float glassHeight = 0.55f; // of the floor height
constexpr float cornerMargin = 0.8f; // m of plain wall at each end of a side

// 0..1 from a place, the same in every run: its decimetres, each through an integer mix (the
// finaliser of MurmurHash3), so that neighbouring windows differ.
float placeHash(const vec3& p) {
    uint32_t h = 0;
    for (const float v : {p.x, p.y, p.z}) {
        // Rounding to decimetres absorbs small float noise: 0.98 and 1.04 both give 10. The signed
        // step lets negative coordinates wrap to unsigned in a defined way. Mixing after each axis
        // makes the order of the coordinates count.
        h ^= static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 10))) * 0x9e3779b1u;
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
    }
    // The result runs from 0 to 0.999, so a litShare of 1 lights every window and 0 lights none.
    return static_cast<float>(h % 1000u) / 1000.0f;
}

// One window: a quad facing `normal`, counter-clockwise seen from outside. Panes have no
// sides: at a few centimetres off the wall none would show, and a city has thousands.
void addPane(MeshData& mesh, const vec3& centre, const vec3& normal, const vec2& size) {
    const vec3 up(0, 1, 0);
    const vec3 right = glm::cross(up, -normal); // as seen by someone facing the wall
    // Read before the corners are added, so the indices point at this pane's own four vertices: a
    // base of 8 gives the triangles 8, 9, 10 and 8, 10, 11.
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    const vec3 r = right * (size.x / 2), u = up * (size.y / 2);
    for (const vec3& corner : {centre - r - u, centre + r - u, centre + r + u, centre - r + u}) {
        mesh.positions.push_back(corner);
        mesh.normals.push_back(normal);
        mesh.tangents.push_back(vec4(right, 1));
    }
    // Texture coordinates are in metres, not 0..1, so a texture keeps its scale on panes of
    // different sizes.
    for (const vec2 uv : {vec2(0, 0), vec2(size.x, 0), size, vec2(0, size.y)}) mesh.uvs[0].push_back(uv);
    for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

// The offset goes into the vertices themselves, so the part's own transform does not have to carry
// it.
MeshData boxAt(const vec3& centre, const vec3& size) {
    MeshData mesh = makeBox(size);
    for (vec3& p : mesh.positions) p += centre;
    return mesh;
}

} // namespace

void CityBuilding::configure(const Fields& f) {
    footprint = f.getVec2("footprint", footprint);
    if (footprint.x < 2 || footprint.y < 2) f.fail("footprint", "must be at least 2 m each way");
    floors = f.getInt("floors", floors);
    if (floors < 1) f.fail("floors", "must be at least 1");
    floorHeight = f.getFloat("floorHeight", floorHeight);
    if (floorHeight < 2) f.fail("floorHeight", "must be at least 2 m");
    windowPitch = f.getFloat("windowPitch", windowPitch);
    // The lower limit also keeps awake from dividing by a zero pitch.
    if (windowPitch < 1) f.fail("windowPitch", "must be at least 1 m");
    litShare = f.getFloat("litShare", litShare);
    if (litShare < 0 || litShare > 1) f.fail("litShare", "must be 0..1");
    wallColor = f.getColor("wallColor", wallColor);
    roofColor = f.getColor("roofColor", roofColor);
    windowColor = f.getColor("windowColor", windowColor);
}

void CityBuilding::awake() {
    // Returns the new object before it is awakened, so the caller can still add components or a
    // tag; each caller then has to awaken it.
    auto part = [&](const char* name, MeshData mesh, const vec4& color, float smoothness, bool shadows) -> GameObject& {
        GameObject& o = scene().createObject(name, &transform());
        auto& renderer = o.addComponent<MeshRenderer>();
        renderer.setMesh(std::move(mesh));
        Material material;
        material.color = color;
        material.smoothness = smoothness;
        renderer.materials = {material};
        renderer.castShadows = shadows;
        return o;
    };
    const float h = height();
    // Windows are hashed by world position; with local positions, equal buildings would all show
    // the same pattern.
    const glm::mat4 toWorld = transform().localToWorld();
    MeshData lit, dark;

    struct Side {
        vec3 normal;
        float length;
    };
    const Side sides[] = {{{0, 0, 1}, footprint.x}, {{0, 0, -1}, footprint.x}, {{1, 0, 0}, footprint.y}, {{-1, 0, 0}, footprint.y}};
    for (const Side& side : sides) {
        // The horizontal direction of the wall: x for the sides facing z, z for those facing x.
        // Its sign does not matter, because the windows are spaced evenly about the middle.
        const vec3 along(std::abs(side.normal.z), 0, std::abs(side.normal.x));
        // A 2 m side leaves only 0.4 m between the margins, so at least one pitch is assumed and
        // every side gets a window.
        const float usable = std::max(side.length - 2 * cornerMargin, windowPitch);
        // A whole number of windows is fitted and the pitch stretched to fill the side: 12 m with
        // a pitch of 2.5 leaves 10.4 m, which makes four windows 2.6 m apart with panes 1.56 m
        // wide.
        const int count = std::max(1, static_cast<int>(usable / windowPitch));
        const float pitch = usable / count;
        const float wallOffset = (side.normal.x != 0 ? footprint.x : footprint.y) / 2 + glassProud;
        const vec2 pane(pitch * glassWidth, floorHeight * glassHeight);
        for (int floor = 0; floor < floors; ++floor)
            for (int k = 0; k < count; ++k) {
                // Each window sits in the middle of its pitch: in that example at -3.9, -1.3, 1.3
                // and 3.9 m. With floors 3 m high, the lowest row is centred 1.65 m up.
                const vec3 centre = side.normal * wallOffset + along * (-usable / 2 + (k + 0.5f) * pitch) +
                                    vec3(0, (floor + 0.55f) * floorHeight, 0);
                addPane(placeHash(vec3(toWorld * vec4(centre, 1))) < litShare ? lit : dark, centre, side.normal, pane);
            }
    }
    // Raised by half its height so that the base stands at the object's origin. The collider below
    // repeats the same size and centre, so it matches the visible walls.
    GameObject& wallObject = part("Walls", boxAt(vec3(0, h / 2, 0), vec3(footprint.x, h, footprint.y)), wallColor, 0.15f, true);
    wallObject.getComponent<MeshRenderer>()->occludes = true;
    auto& collider = wallObject.addComponent<BoxColliderComponent>();
    collider.size = vec3(footprint.x, h, footprint.y);
    collider.center = vec3(0, h / 2, 0);
    // Awakened only after the collider has its size and centre.
    scene().awaken(wallObject);
    // The slab is 0.6 m thick and centred 0.3 m above the walls, so it rests exactly on their top,
    // and it overhangs by 0.2 m on each side.
    scene().awaken(part("Roof", boxAt(vec3(0, h + 0.3f, 0), vec3(footprint.x + 0.4f, 0.6f, footprint.y + 0.4f)), roofColor,
                        0.1f, true));
    // Both window meshes get the same colour and smoothness; the tag is what sets the lit ones
    // apart, and it is in place before the object awakes.
    GameObject& litObject = part("LitWindows", std::move(lit), windowColor, 0.85f, false);
    litObject.tag = "Light";
    scene().awaken(litObject);
    scene().awaken(part("Windows", std::move(dark), windowColor, 0.85f, false));
}

} // namespace cf
