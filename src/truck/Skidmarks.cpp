#include "truck/Skidmarks.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

constexpr size_t kVerticesPerSection = 4, kIndicesPerSection = 6;
// Farther than this (squared, m²) from the last section, a point starts a strip of its own.
constexpr float kNewStripDistanceSquare = Skidmarks::MinDistanceSquare * 10;

vec4 toUnit(Rgba8 c) { return vec4(c) / 255.0f; }

} // namespace

void Skidmarks::configure(const Fields& f) {
    if (f.has("skidmarksMaterial")) skidmarksMaterial = readMaterial(f.sub("skidmarksMaterial"));
    SkidmarkWidth = f.getFloat("SkidmarkWidth", SkidmarkWidth);
    if (SkidmarkWidth <= 0) f.fail("SkidmarkWidth", "must be above 0 metres");
}

void Skidmarks::awake() {
    // The marks are laid in world coordinates.
    transform().setPosition(vec3(0));
    transform().setRotation(quat(1, 0, 0, 0));
    skidmarks.assign(MaxSkidMarks, SkidMarkSection{});
    mr = gameObject().getComponent<MeshRenderer>();
    if (!mr) mr = &gameObject().addComponent<MeshRenderer>();
    mr->castShadows = false;
    Material look = skidmarksMaterial;
    look.vertexColours = true;
    look.transparent = true;
    look.receivesShadows = false; // the ground below is shadowed already: a mark only darkens it by its opacity
    mr->materials = {look};
    MeshData mesh;
    constexpr size_t vertices = MaxSkidMarks * kVerticesPerSection;
    mesh.positions.assign(vertices, vec3(0));
    mesh.normals.assign(vertices, vec3(0, 1, 0));
    mesh.tangents.assign(vertices, vec4(1, 0, 0, 1));
    mesh.colours.assign(vertices, vec4(0));
    mesh.uvs[0].resize(vertices);
    // Every quad spans the strip's width (u) between two sections (v).
    for (size_t i = 0; i < vertices; i += kVerticesPerSection) {
        mesh.uvs[0][i] = {0, 0};
        mesh.uvs[0][i + 1] = {1, 0};
        mesh.uvs[0][i + 2] = {0, 1};
        mesh.uvs[0][i + 3] = {1, 1};
    }
    mesh.indices.assign(MaxSkidMarks * kIndicesPerSection, 0);
    mr->setMesh(std::move(mesh));
}

int Skidmarks::AddSkidMark(const vec3& pos, const vec3& normal, float opacity, int lastIndex) {
    if (opacity < 0) return -1;
    black.a = static_cast<std::uint8_t>(std::min(opacity, MaxOpacity) * 255);
    return AddSkidMark(pos, normal, black, lastIndex);
}

int Skidmarks::AddSkidMark(const vec3& pos, const vec3& normal, Rgba8 colour, int lastIndex) {
    if (colour.a == 0 || skidmarks.empty()) return -1;
    if (lastIndex < -1 || lastIndex >= MaxSkidMarks) lastIndex = -1;
    const vec3 p = pos + normal * contact_Offset;
    SkidMarkSection* last = nullptr;
    if (lastIndex != -1) {
        last = &skidmarks[static_cast<size_t>(lastIndex)];
        const vec3 step = p - last->Pos;
        const float d2 = glm::dot(step, step);
        if (d2 < MinDistanceSquare) return lastIndex;
        if (d2 > kNewStripDistanceSquare) {
            lastIndex = -1;
            last = nullptr;
        }
    }
    SkidMarkSection& c = skidmarks[static_cast<size_t>(markIndex)];
    c.Pos = p;
    c.Normal = normal;
    c.Colour = colour;
    c.LastIndex = lastIndex;
    if (last) {
        const vec3 along = glm::cross(p - last->Pos, normal);
        const float length = glm::length(along);
        const vec3 across = length > 0.00001f ? along / length : vec3(0);
        const vec3 halfWidth = across * (SkidmarkWidth * 0.5f);
        c.Posl = p + halfWidth;
        c.Posr = p - halfWidth;
        c.Tangent = vec4(across, 1);
        if (last->LastIndex == -1) {
            last->Tangent = c.Tangent;
            last->Posl = last->Pos + halfWidth;
            last->Posr = last->Pos - halfWidth;
        }
    }
    UpdateSkidmarksMesh();
    const int added = markIndex;
    markIndex = (markIndex + 1) % MaxSkidMarks;
    return added;
}

// Writes the quad from the section before the current one to it; a section that starts a
// strip folds the quad it overwrites, so no mark of the previous round of the ring lingers.
void Skidmarks::UpdateSkidmarksMesh() {
    MeshData& mesh = *mr->rewritableMesh();
    const SkidMarkSection& c = skidmarks[static_cast<size_t>(markIndex)];
    const size_t i = kVerticesPerSection * static_cast<size_t>(markIndex);
    const size_t t = kIndicesPerSection * static_cast<size_t>(markIndex);
    if (c.LastIndex == -1) {
        std::fill_n(mesh.indices.begin() + static_cast<std::ptrdiff_t>(t), kIndicesPerSection, static_cast<std::uint32_t>(i));
        mr->meshRewritten({0, 0, t, kIndicesPerSection});
        return;
    }
    const SkidMarkSection& l = skidmarks[static_cast<size_t>(c.LastIndex)];
    const SkidMarkSection* ends[] = {&l, &l, &c, &c};
    const vec3 edges[] = {l.Posl, l.Posr, c.Posl, c.Posr};
    for (size_t k = 0; k < kVerticesPerSection; ++k) {
        mesh.positions[i + k] = edges[k];
        mesh.normals[i + k] = ends[k]->Normal;
        mesh.tangents[i + k] = ends[k]->Tangent;
        mesh.colours[i + k] = toUnit(ends[k]->Colour);
    }
    // Counter-clockwise seen from above, so that the quad faces along the ground's normal.
    const auto v = static_cast<std::uint32_t>(i);
    const std::uint32_t quad[] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
    std::copy(std::begin(quad), std::end(quad), mesh.indices.begin() + static_cast<std::ptrdiff_t>(t));
    mr->meshRewritten({i, kVerticesPerSection, t, kIndicesPerSection});
}

} // namespace cf
