/*
 * Builds the procedural meshes and checks their geometry. A parameterised test applies the common
 * rules to each listed shape: complete vertex data, unit frames and triangles wound to face
 * outwards. Further tests check what is particular to a shape, such as its size, texture scale,
 * tyre lugs or ramp profile. The last ones cover merging meshes under a transform and rejecting
 * broken ones. The small ramp outline is shared by several tests, which rely on the order of its
 * points.
 */
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace cf {
namespace {

// A kicker in small: an arc of 10 degree steps to 40, a straight lip, a flat top, a back slope and
// a vertical back.
ProfileShape smallKicker(ProfileFaces faces = ProfileFaces::All) {
    ProfileShape shape{2.0f, {}, faces, 0.0f};
    // Outline points are (z, height) pairs. Points 0 to 4 lie on the arc, the last at about (2.57,
    // 0.94), and point 5 is the lip's edge. Tests below use these indices, so adding or removing
    // an arc step shifts them.
    constexpr float radius = 4, degree = 3.14159265f / 180;
    for (int a = 0; a <= 40; a += 10)
        shape.outline.emplace_back(radius * std::sin(a * degree),
                                   radius * (1 - std::cos(a * degree)));
    // The lip is one unit long in the direction (cos 40, sin 40), so it continues the arc's final
    // slope without a kink.
    const glm::vec2 edge =
        shape.outline.back() + glm::vec2(std::cos(40 * degree), std::sin(40 * degree));
    shape.outline.insert(shape.outline.end(),
                         {edge, edge + glm::vec2(0.3f, 0), glm::vec2(edge.x + 1.5f, 0.4f),
                          glm::vec2(edge.x + 1.5f, 0)});
    return shape;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The mesh is built by a function so that this happens inside the test, not while
// tests are being registered.
struct Shape {
    std::string name;
    std::function<MeshData()> make;
    bool convex;
};

class PrimitiveShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(PrimitiveShapes, AreWellFormedWithUnitFramesAndOutwardWinding) {
    const MeshData mesh = GetParam().make();
    ASSERT_TRUE(isWellFormed(mesh));
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.tangents.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs[0].size(), mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        EXPECT_NEAR(glm::length(mesh.normals[i]), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(glm::vec3(mesh.tangents[i])), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(mesh.normals[i], glm::vec3(mesh.tangents[i])), 0.0f, 1e-3f);
        // The w of a tangent holds only a sign, which tells on which side the bitangent lies.
        EXPECT_EQ(std::abs(mesh.tangents[i].w), 1.0f);
    }
    const glm::vec3 centre = computeBounds(mesh).centre();
    int wrongWinding = 0;
    int inward = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const glm::vec3 a = mesh.positions[mesh.indices[t]];
        const glm::vec3 b = mesh.positions[mesh.indices[t + 1]];
        const glm::vec3 c = mesh.positions[mesh.indices[t + 2]];
        // The operands are in the order c - a, b - a, the reverse of the usual right-handed one,
        // because front faces are wound the other way round here.
        const glm::vec3 geometric = glm::cross(c - a, b - a);
        // Shapes that taper to a point or an edge can contain collapsed triangles, which have no
        // direction to test.
        if (glm::length(geometric) < 1e-9f)
            continue;
        const glm::vec3 shading = mesh.normals[mesh.indices[t]];
        if (glm::dot(geometric, shading) <= 0.0f)
            ++wrongWinding;
        // In a convex solid the outward side of a face points away from the middle. That does not
        // hold for a ramp, a tyre or a flat plane, so those skip this check.
        if (GetParam().convex && glm::dot(geometric, (a + b + c) / 3.0f - centre) < 0.0f)
            ++inward;
    }
    EXPECT_EQ(wrongWinding, 0);
    EXPECT_EQ(inward, 0);
}

INSTANTIATE_TEST_SUITE_P(
    All, PrimitiveShapes,
    ::testing::Values(Shape{"box", [] { return makeBox({2, 3, 4}); }, true},
                      Shape{"cylinderX", [] { return makeCylinder(0.5f, 2, 16, Axis::X); }, true},
                      Shape{"cylinderY", [] { return makeCylinder(0.5f, 2, 16, Axis::Y); }, true},
                      Shape{"cylinderZ", [] { return makeCylinder(0.5f, 2, 16, Axis::Z); }, true},
                      Shape{"sphere", [] { return makeSphere(1.5f); }, true},
                      Shape{"wedge", [] { return makeWedge({2, 1, 4}); }, true},
                      Shape{"hullCab", [] { return makeHull({2, 1, 2}, {0.8f, 0.5f}, -0.3f); }, true},
                      Shape{"hullRidge", [] { return makeHull({2, 1, 3}, {1, 0}, 0.5f); }, true},
                      Shape{"hullSpire", [] { return makeHull({1, 2, 1}, {0, 0}, 0); }, true},
                      Shape{"plane", [] { return makePlane({10, 10}, 4); }, false},
                      Shape{"profileKicker", [] { return makeProfile(smallKicker()); }, false},
                      Shape{"tyre", [] { return makeTyre({}); }, false}),
    [](const auto& info) { return info.param.name; });

TEST(Primitives, SizesAndAxesMatchTheRequest) {
    const Bounds box = computeBounds(makeBox({2, 3, 4}));
    EXPECT_EQ(box.max - box.min, glm::vec3(2, 3, 4));
    // A hull keeps its bottom footprint; its top sits narrower and slid forwards.
    const MeshData hull = makeHull({2, 1, 4}, {0.5f, 0.25f}, 1.0f);
    const Bounds hb = computeBounds(hull);
    EXPECT_EQ(hb.max - hb.min, glm::vec3(2, 1, 4));
    // The second argument scales the bottom: 2 * 0.5 and 4 * 0.25 both give a top 1 wide, so 0.5
    // either side of its middle. The third slides that middle to z = 1.
    for (const glm::vec3& p : hull.positions)
        if (p.y > 0.4f) {
            EXPECT_NEAR(std::abs(p.x), 0.5f, 1e-5f);
            EXPECT_NEAR(std::abs(p.z - 1.0f), 0.5f, 1e-5f);
        }
    const struct {
        Axis axis;
        int along;
    } axes[] = {{Axis::X, 0}, {Axis::Y, 1}, {Axis::Z, 2}};
    for (const auto& c : axes) {
        const Bounds b = computeBounds(makeCylinder(0.5f, 3.0f, 32, c.axis));
        EXPECT_NEAR(b.max[c.along] - b.min[c.along], 3.0f, 1e-4f);
        // The next axis round lies across the cylinder, so its extent is the diameter, twice the
        // radius of 0.5.
        EXPECT_NEAR(b.max[(c.along + 1) % 3] - b.min[(c.along + 1) % 3], 1.0f, 1e-3f);
    }
    const Bounds wedge = computeBounds(makeWedge({2, 1, 4}));
    EXPECT_EQ(wedge.max - wedge.min, glm::vec3(2, 1, 4));
}

TEST(Primitives, WedgeClimbsTowardsPlusZ) {
    const MeshData wedge = makeWedge({2, 1, 4});
    // The wedge is centred on the origin, so its top is at y = 0.5 and its back at z = 2.
    for (const glm::vec3& p : wedge.positions)
        if (p.y > 0.49f) {
            EXPECT_GT(p.z, 1.99f) << "the top edge sits at the back";
        }
}

TEST(Primitives, FlatUvsAreInMetres) {
    const MeshData plane = makePlane({10, 6}, 2);
    // The limits start inverted so that the first coordinate replaces both.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec2& uv : plane.uvs[0]) {
        lo = glm::min(lo, uv);
        hi = glm::max(hi, uv);
    }
    // The span equals the plane's size, so one texture unit covers one metre however finely the
    // plane is divided.
    EXPECT_EQ(hi - lo, glm::vec2(10, 6));
}

TEST(Primitives, TyreTurnsAboutXWithLugsStandingProud) {
    TyreShape shape;
    const MeshData tyre = makeTyre(shape);
    const Bounds b = computeBounds(tyre);
    EXPECT_NEAR(b.max.y, shape.radiusM, 0.02f);
    EXPECT_NEAR(b.max.z, shape.radiusM, 0.02f);
    EXPECT_LE(b.max.x, shape.widthM * 0.5f + 0.01f);
    int atTread = 0, inGrooves = 0;
    for (const glm::vec3& p : tyre.positions) {
        // The tyre turns about x, so the distance from the axis uses y and z only.
        const float r = glm::length(glm::vec2(p.y, p.z));
        if (std::abs(r - shape.radiusM) < 0.02f) ++atTread;
        if (std::abs(r - (shape.radiusM - shape.lugDepthM)) < 0.005f) ++inGrooves;
    }
    // This asks for at least eight vertices per lug at the full radius; the grooves lie one lug
    // depth further in.
    EXPECT_GE(atTread, shape.lugCount * 2 * 4);
    EXPECT_GT(inGrooves, 0);
}

// Normals that face into the ramp light it from inside and cull the wrong faces; a deck whose v
// does not follow the outline stretches its planks up the curve.
TEST(Primitives, ProfileFacesOutOfItsSolidAndShadesOnlyTheGentleBendsSmooth) {
    const ProfileShape shape = smallKicker();
    // Gives the ramp's top height at z by interpolating along the outline. Vertical segments are
    // skipped, as their zero width would be a divisor, and outside the outline the result is -1,
    // so no point there counts as inside.
    const auto heightAt = [&](float z) {
        float y = -1;
        for (std::size_t k = 0; k + 1 < shape.outline.size(); ++k) {
            const glm::vec2 a = shape.outline[k], b = shape.outline[k + 1];
            if (z >= a.x && z <= b.x && b.x > a.x)
                y = std::max(y, glm::mix(a.y, b.y, (z - a.x) / (b.x - a.x)));
        }
        return y;
    };
    const auto inside = [&](const glm::vec3& p) {
        return std::abs(p.x) < shape.widthM * 0.5f && p.y > 0 && p.y < heightAt(p.z);
    };
    const MeshData mesh = makeProfile(shape);
    ASSERT_FALSE(mesh.indices.empty());
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const glm::vec3 a = mesh.positions[mesh.indices[t]],
                        b = mesh.positions[mesh.indices[t + 1]],
                        c = mesh.positions[mesh.indices[t + 2]];
        if (glm::length(glm::cross(b - a, c - a)) < 1e-6f) continue;
        // Each triangle is probed 1 cm to either side of its centre along the direction its
        // winding gives. The outer probe must miss the solid and the inner one must hit it, which
        // catches flipped faces as well as stray ones.
        const glm::vec3 centre = (a + b + c) / 3.0f, n = glm::normalize(glm::cross(c - a, b - a));
        EXPECT_FALSE(inside(centre + n * 0.01f))
            << "faces in at " << centre.x << ", " << centre.y << ", " << centre.z;
        EXPECT_TRUE(inside(centre - n * 0.01f))
            << "faces out of nothing at " << centre.z << ", " << centre.y;
    }
    // Deck vertices where the outline bends: one normal on the arc, two at the lip's edge.
    const auto normalsAt = [&](const glm::vec2& point) {
        std::vector<glm::vec3> found;
        for (std::size_t v = 0; v < mesh.positions.size(); ++v)
            if (mesh.normals[v].x == 0 &&
                glm::distance(glm::vec2(mesh.positions[v].z, mesh.positions[v].y), point) < 1e-5f &&
                std::none_of(found.begin(), found.end(), [&](const glm::vec3& n) {
                    return glm::distance(n, mesh.normals[v]) < 1e-4f;
                }))
                found.push_back(mesh.normals[v]);
        return found.size();
    };
    // Point 2 is on the arc, where neighbouring segments differ by 10 degrees and share a normal.
    // At point 5 the 40 degree lip meets the flat top, so the edge stays sharp.
    EXPECT_EQ(normalsAt(shape.outline[2]), 1u);
    EXPECT_EQ(normalsAt(shape.outline[5]), 2u);
    float length = 0, highestV = 0;
    for (std::size_t k = 0; k + 1 < shape.outline.size(); ++k)
        length += glm::distance(shape.outline[k], shape.outline[k + 1]);
    const MeshData deck = makeProfile(smallKicker(ProfileFaces::Deck));
    for (const glm::vec2& uv : deck.uvs[0])
        highestV = std::max(highestV, uv.y);
    // v runs on through the whole outline, including the vertical back, so its highest value is
    // the summed length of the segments.
    EXPECT_NEAR(highestV, length, 1e-4f);
    for (const glm::vec3& n : deck.normals)
        EXPECT_EQ(n.x, 0) << "a side wall in the deck";
}

TEST(MeshData, AppendMovesPositionsAndTurnsNormals) {
    MeshData merged;
    glm::mat4 m(1.0f);
    // In glm, m[i] is a column, so each one states where an axis ends up. Together they are a
    // quarter turn about y followed by a shift of 5 along x.
    m[0] = glm::vec4(0, 0, -1, 0);  // x -> -z
    m[2] = glm::vec4(1, 0, 0, 0);   // z -> x
    m[3] = glm::vec4(5, 0, 0, 1);
    appendMesh(merged, makeBox(glm::vec3(1)), m);
    appendMesh(merged, makeBox(glm::vec3(1)), glm::mat4(1.0f));
    ASSERT_TRUE(isWellFormed(merged));
    // A box has 24 vertices, four for each of six faces, since corners cannot share normals. The
    // first box's half size of 0.5 on top of the shift gives the 5.5 below.
    EXPECT_EQ(merged.positions.size(), 48u);
    EXPECT_NEAR(computeBounds(merged).max.x, 5.5f, 1e-5f);
    // The first box's +x face now faces -z.
    EXPECT_NEAR(glm::dot(merged.normals[8], glm::vec3(0, 0, -1)), 1.0f, 1e-5f);
}

TEST(MeshData, MalformedMeshesAreRecognised) {
    MeshData mesh = makeBox(glm::vec3(1));
    mesh.colours.resize(3);
    EXPECT_FALSE(isWellFormed(mesh));
    // The box is built anew so that the wrong colour count does not hide the effect of the bad
    // index, which points far beyond the 24 vertices.
    mesh = makeBox(glm::vec3(1));
    mesh.indices.push_back(9999);
    EXPECT_FALSE(isWellFormed(mesh));
}

} // namespace
} // namespace cf
