// The road swept along the curve: as long as the curve, sampled at an even pace, as wide as
// its profile, facing up, its texture laid once per segment.
#include "engine/spline/Loft.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

using glm::vec2;
using glm::vec3;

// Every control point has y = 0, so the road lies flat: triangles can be checked for facing up by
// the sign of y alone, and profile heights show up unchanged in the mesh.
const SplineCurve track({{20, 0, 20}, {80, 0, 20}, {80, 0, 40}, {20, 0, 40}});

// The middle of each cross-section of a profile symmetric about the road's centre.
std::vector<vec3> centreLine(const MeshData& mesh, std::size_t columns) {
    // The first and last column of a row mirror each other, so their average is the centre; with 4
    // columns, the second row averages positions 4 and 7. An incomplete last row is skipped
    // instead of being read past the end.
    std::vector<vec3> out;
    for (std::size_t k = 0; k + columns <= mesh.positions.size(); k += columns)
        out.push_back((mesh.positions[k] + mesh.positions[k + columns - 1]) * 0.5f);
    return out;
}

TEST(Loft, TheRoadIsAsLongAsTheCurveInEvenSteps) {
    LoftSettings settings;
    settings.sampleSpacingM = 0.8f;
    const MeshData mesh = loft(track, settings);
    ASSERT_TRUE(isWellFormed(mesh));
    // The 2 relies on the default profile having two points symmetric about the centre.
    const std::vector<vec3> centre = centreLine(mesh, 2);
    ASSERT_GT(centre.size(), 2u);
    // n cross-sections bound n - 1 steps. The spacing asked for is an upper limit: a 10 m curve at
    // 0.8 m would need 13 steps of about 0.77 m.
    const float step = track.length() / static_cast<float>(centre.size() - 1);
    EXPECT_LE(step, 0.8f);
    float length = 0;
    for (std::size_t k = 1; k < centre.size(); ++k) {
        const float chord = glm::distance(centre[k - 1], centre[k]);
        EXPECT_NEAR(chord, step, 0.02f * step) << "step " << k;
        length += chord;
    }
    // Chords cut the bends a little short, never long.
    EXPECT_LE(length, track.length());
    EXPECT_GT(length, 0.999f * track.length());
    EXPECT_LT(glm::distance(centre.front(), vec3(20, 0, 20)), 1e-3f);
    EXPECT_LT(glm::distance(centre.back(), vec3(20, 0, 40)), 1e-3f);
}

TEST(Loft, AFlatRoadFacesUpAsWideAsItsProfileWithTheTexturePerSegment) {
    LoftSettings settings;
    settings.profile = {{-6, 0}, {-5, 0.2f}, {5, 0.2f}, {6, 0}};
    settings.segmentCount = 3;
    const MeshData mesh = loft(track, settings);
    ASSERT_TRUE(isWellFormed(mesh));
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.tangents.size(), mesh.positions.size());
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                   c = mesh.positions[mesh.indices[t + 2]];
        // With a at the origin, b along +x and c along +z, this product has y = +1, so the order
        // of the indices matters as well as the positions. The strict comparison also rejects
        // triangles without area.
        ASSERT_GT(glm::cross(c - a, b - a).y, 0.0f) << "triangle " << t / 3 << " faces down";
    }
    // Four profile points make four vertices per cross-section, so k is the left edge at x = -6
    // and k + 3 the right edge at x = 6, 12 m apart.
    for (std::size_t k = 0; k < mesh.positions.size(); k += 4) {
        EXPECT_NEAR(glm::distance(mesh.positions[k], mesh.positions[k + 3]), 12.0f, 1e-3f);
        EXPECT_NEAR(mesh.positions[k + 1].y, 0.2f, 1e-4f);
        EXPECT_EQ(mesh.uvs[0][k].x, 0.0f);
        EXPECT_EQ(mesh.uvs[0][k + 3].x, 1.0f);
    }
    EXPECT_EQ(mesh.uvs[0].front().y, 0.0f);
    // The texture runs along the road once per segment, so three segments end at v = 3.
    EXPECT_NEAR(mesh.uvs[0].back().y, 3.0f, 1e-5f);
    for (std::size_t k = 4; k < mesh.uvs[0].size(); k += 4)
        EXPECT_GT(mesh.uvs[0][k].y, mesh.uvs[0][k - 4].y);
}

TEST(Loft, NothingToSweepGivesAnEmptyMesh) {
    LoftSettings settings;
    // Two coinciding points make a curve of no length.
    EXPECT_TRUE(loft(SplineCurve({{1, 0, 1}, {1, 0, 1}}), settings).positions.empty());
    settings.segmentCount = 0;
    EXPECT_TRUE(loft(track, settings).positions.empty());
    // Back to a valid count, so that the profile of a single point is the only reason left for an
    // empty mesh.
    settings.segmentCount = 1;
    settings.profile = {{0, 0}};
    EXPECT_TRUE(loft(track, settings).positions.empty());
}

} // namespace
} // namespace cf
