/*
 * Derives bounds, normals and tangents for indexed triangle meshes, joins meshes and checks their
 * layout. Attributes are parallel arrays, each either empty or as long as positions, and three
 * indices make a triangle. Tangents build on normals and uv set 0, so computeNormals, where it is
 * used, comes before computeTangents. The functions index positions unchecked; isWellFormed tells
 * whether the indices are in range.
 */
#include "engine/render/MeshData.h"

#include <algorithm>
#include <cmath>

namespace cf {

void MeshData::clear() {
    positions.clear();
    normals.clear();
    tangents.clear();
    colours.clear();
    for (auto& set : uvs)
        set.clear();
    indices.clear();
}

namespace {

// The span from the first of two spans to the end of the later; an empty one adds nothing.
void mergeSpan(std::size_t& first, std::size_t& count, std::size_t otherFirst, std::size_t otherCount) {
    if (otherCount == 0)
        return;
    if (count == 0) {
        first = otherFirst;
        count = otherCount;
        return;
    }
    // Any gap is covered too: 5 items from 10 and 4 items from 20 merge to 14 items from 10.
    const std::size_t end = std::max(first + count, otherFirst + otherCount);
    first = std::min(first, otherFirst);
    count = end - first;
}

} // namespace

MeshRange MeshRange::merged(const MeshRange& other) const {
    MeshRange m = *this;
    mergeSpan(m.firstVertex, m.vertexCount, other.firstVertex, other.vertexCount);
    mergeSpan(m.firstIndex, m.indexCount, other.firstIndex, other.indexCount);
    return m;
}

Bounds computeBounds(const MeshData& mesh) {
    if (mesh.positions.empty())
        return {};
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    Bounds b{mesh.positions.front(), mesh.positions.front()};
    for (const glm::vec3& p : mesh.positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

void computeNormals(MeshData& mesh) {
    mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // Left-handed, counter-clockwise from outside: (c - a) x (b - a) points out.
        const glm::vec3 n = glm::cross(mesh.positions[c] - mesh.positions[a],
                                       mesh.positions[b] - mesh.positions[a]);
        // The cross product is left unnormalised: its length is twice the triangle's area, so
        // larger triangles weigh more at shared vertices.
        mesh.normals[a] += n;
        mesh.normals[b] += n;
        mesh.normals[c] += n;
    }
    // Vertices that no triangle uses, or whose sums cancel out, get +y instead of a division by
    // zero.
    for (glm::vec3& n : mesh.normals)
        n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0.0f, 1.0f, 0.0f);
}

void computeTangents(MeshData& mesh) {
    const auto& uv = mesh.uvs[0];
    // Without a uv and a normal for every vertex the existing tangents stay untouched.
    if (uv.size() != mesh.positions.size() || mesh.normals.size() != mesh.positions.size())
        return;
    std::vector<glm::vec3> tan(mesh.positions.size(), glm::vec3(0.0f));
    std::vector<glm::vec3> bit(mesh.positions.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        const glm::vec3 e1 = mesh.positions[b] - mesh.positions[a];
        const glm::vec3 e2 = mesh.positions[c] - mesh.positions[a];
        const glm::vec2 d1 = uv[b] - uv[a];
        const glm::vec2 d2 = uv[c] - uv[a];
        const float det = d1.x * d2.y - d2.x * d1.y;
        // The triangle has almost no area in uv space, so it gives no direction and the division
        // below would blow up.
        if (std::abs(det) < 1e-12f)
            continue;
        const float r = 1.0f / det;
        // Solves e1 = t * d1.x + s * d1.y and the same for e2. Edges (2,0,0) and (0,2,0) with uv
        // steps (1,0) and (0,1) give t = (2,0,0) and s = (0,2,0).
        const glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
        const glm::vec3 s = (e2 * d1.x - e1 * d2.x) * r;
        for (std::uint32_t v : {a, b, c}) {
            tan[v] += t;
            bit[v] += s;
        }
    }
    mesh.tangents.resize(mesh.positions.size());
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        const glm::vec3& n = mesh.normals[v];
        // Takes out the part along the normal, which must be unit length for this to leave a
        // perpendicular tangent.
        glm::vec3 t = tan[v] - n * glm::dot(n, tan[v]);
        if (glm::length(t) < 1e-8f) {
            // With no usable uv direction any perpendicular will do; switching axis when the
            // normal is close to x keeps the projection from vanishing.
            const glm::vec3 helper = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
            t = helper - n * glm::dot(n, helper);
        }
        t = glm::normalize(t);
        // Left-handed frame: bitangent = tangent x normal when the sign is +1.
        const float w = glm::dot(glm::cross(t, n), bit[v]) < 0.0f ? -1.0f : 1.0f;
        // Mirrored uvs give -1 in w, which lets the bitangent be rebuilt from tangent and normal
        // alone.
        mesh.tangents[v] = glm::vec4(t, w);
    }
}

void appendMesh(MeshData& dst, const MeshData& src, const glm::mat4& transform) {
    // The old vertex count places the new attributes and shifts the new indices, so it is read
    // before positions grow.
    const auto base = static_cast<std::uint32_t>(dst.positions.size());
    const glm::mat3 linear(transform);
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // turns (1,1,0) into (0.5,1,0) before normalising. The transform must be invertible.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    const auto fill = [&](auto& dstArray, const auto& srcArray, auto def, auto convert) {
        if (srcArray.empty() && dstArray.empty())
            return;
        // Pads the older vertices with the default when only the source has this attribute, so
        // that the new values start at base.
        dstArray.resize(base, def);
        for (std::size_t i = 0; i < src.positions.size(); ++i)
            dstArray.push_back(i < srcArray.size() ? convert(srcArray[i]) : def);
    };
    fill(dst.normals, src.normals, glm::vec3(0, 1, 0),
         [&](const glm::vec3& n) { return glm::normalize(normalMatrix * n); });
    // Tangents lie in the surface, so they follow the plain linear part and not the normal matrix.
    fill(dst.tangents, src.tangents, glm::vec4(1, 0, 0, 1), [&](const glm::vec4& t) {
        return glm::vec4(glm::normalize(linear * glm::vec3(t)), t.w);
    });
    fill(dst.colours, src.colours, glm::vec4(1.0f), [](const glm::vec4& c) { return c; });
    for (std::size_t s = 0; s < kMaxUvSets; ++s)
        fill(dst.uvs[s], src.uvs[s], glm::vec2(0.0f), [](const glm::vec2& uv) { return uv; });
    for (const glm::vec3& p : src.positions)
        dst.positions.push_back(glm::vec3(transform * glm::vec4(p, 1.0f)));
    // With 4 vertices already there, source index 2 becomes 6.
    for (std::uint32_t i : src.indices)
        dst.indices.push_back(base + i);
    // Attributes the source lacks but the destination has keep their per-vertex length.
    const std::size_t n = dst.positions.size();
    if (!dst.normals.empty()) dst.normals.resize(n, glm::vec3(0, 1, 0));
    if (!dst.tangents.empty()) dst.tangents.resize(n, glm::vec4(1, 0, 0, 1));
    if (!dst.colours.empty()) dst.colours.resize(n, glm::vec4(1.0f));
    for (auto& set : dst.uvs)
        if (!set.empty()) set.resize(n, glm::vec2(0.0f));
}

bool isWellFormed(const MeshData& mesh) {
    const std::size_t n = mesh.positions.size();
    // An attribute may be missing altogether but never partly filled.
    const auto fits = [n](std::size_t size) { return size == 0 || size == n; };
    if (!fits(mesh.normals.size()) || !fits(mesh.tangents.size()) || !fits(mesh.colours.size()))
        return false;
    for (const auto& set : mesh.uvs)
        if (!fits(set.size()))
            return false;
    if (mesh.indices.size() % 3 != 0)
        return false;
    // A mesh without indices passes.
    return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                       [n](std::uint32_t i) { return i < n; });
}

} // namespace cf
