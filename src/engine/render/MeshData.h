#pragma once
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace cf {

inline constexpr std::size_t kMaxUvSets = 4;

// A triangle list on the CPU. Every non-empty attribute has one entry per position; empty
// attributes take defaults on the GPU (normal +y, tangent +x, colour white, uv 0).
struct MeshData {
    std::vector<glm::vec3> positions;  // metres, object space
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> tangents;   // xyz tangent along +u, w = bitangent sign
    std::vector<glm::vec4> colours;    // linear RGBA 0..1
    std::array<std::vector<glm::vec2>, kMaxUvSets> uvs;
    std::vector<std::uint32_t> indices;  // counter-clockwise seen from outside

    void clear();
    std::size_t vertexCount() const { return positions.size(); }
};

// The part of a mesh rewritten in place: vertices [firstVertex, firstVertex + vertexCount) of
// every attribute and indices [firstIndex, firstIndex + indexCount).
struct MeshRange {
    std::size_t firstVertex = 0, vertexCount = 0;
    std::size_t firstIndex = 0, indexCount = 0;

    bool isEmpty() const { return vertexCount == 0 && indexCount == 0; }
    // The smallest range that holds both.
    MeshRange merged(const MeshRange& other) const;
};

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 centre() const { return (min + max) * 0.5f; }
    float radius() const { return glm::length(max - min) * 0.5f; }
};

Bounds computeBounds(const MeshData& mesh);
// Tangents from uv set 0 and the normals; needs both.
void computeTangents(MeshData& mesh);
// Smooth normals averaged from the triangles' areas.
void computeNormals(MeshData& mesh);
// Appends `src` moved by `transform` (normals and tangents follow the rotation/scale).
void appendMesh(MeshData& dst, const MeshData& src, const glm::mat4& transform);
// Attribute arrays either empty or as long as positions, indices in range.
bool isWellFormed(const MeshData& mesh);

} // namespace cf
