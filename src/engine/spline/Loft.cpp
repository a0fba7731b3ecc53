/*
 * Sweeps a cross-section along a curve into a triangle mesh: first u for each profile point, then
 * one row of vertices per step along the curve, then triangles joining neighbouring rows, and last
 * normals and tangents computed from the finished mesh.
 */
#include "engine/spline/Loft.h"

#include <algorithm>
#include <cmath>

namespace cf {

MeshData loft(const SplineCurve& curve, const LoftSettings& settings) {
    MeshData mesh;
    const float length = curve.length();
    const std::vector<glm::vec2>& profile = settings.profile;
    if (length <= 0 || profile.size() < 2 || settings.segmentCount < 1) return mesh;

    std::vector<float> across(profile.size(), 0.0f); // u of each profile point
    for (std::size_t j = 1; j < profile.size(); ++j)
        across[j] = across[j - 1] + glm::distance(profile[j - 1], profile[j]);
    // The total sits in the last element and is itself divided last, so earlier points still see
    // it whole: 0 and 10 become 0 and 1.
    for (float& u : across)
        u = across.back() > 0 ? u / across.back() : 0.0f;

    // A 10.5 m curve at 1 m spacing gets 11 steps and 12 rows; the 0.01 floor keeps a zero spacing
    // from dividing by zero.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(length / std::max(settings.sampleSpacingM, 0.01f))));
    const glm::vec3 worldUp(0, 1, 0);
    glm::vec3 right(1, 0, 0);
    for (int k = 0; k <= steps; ++k) {
        const float distance = length * static_cast<float>(k) / static_cast<float>(steps);
        const SplineCurve::Sample at = curve.atDistance(distance);
        // Left-handed axes: up x forward points right. A vertical tangent keeps the last right.
        const glm::vec3 side = glm::cross(worldUp, at.tangent);
        if (glm::length(side) > 1e-4f) right = glm::normalize(side);
        const glm::vec3 up = glm::cross(at.tangent, right);
        const float v = distance / length * static_cast<float>(settings.segmentCount);
        for (std::size_t j = 0; j < profile.size(); ++j) {
            mesh.positions.push_back(at.position + right * profile[j].x + up * profile[j].y);
            mesh.uvs[0].emplace_back(across[j], v);
        }
    }
    const auto columns = static_cast<std::uint32_t>(profile.size());
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(steps); ++k)
        for (std::uint32_t j = 0; j + 1 < columns; ++j) {
            // With two columns, the first quad is a 0, b 1, c 2, d 3.
            const std::uint32_t a = k * columns + j, b = a + 1, c = a + columns, d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
        }
    computeNormals(mesh);
    computeTangents(mesh);
    return mesh;
}

} // namespace cf
