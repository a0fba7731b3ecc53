// The procedural stadium's floor: its grid, its looks and surfaces on dirt and tarmac, and that
// it holds a body up.
#include "SmallScene.h"

#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "world/StadiumTerrainGenerator.h"

namespace cf {
namespace {

// Each test calls createTerrain itself, since the floor helper only supplies what the grid
// replaces: a plain 10 by 10 plane with dirt looks and the tag Gravel, plus one physics material
// for each surface.
class Floor : public test::SmallScene {
protected:
    StadiumTerrainGenerator& floor() {
        GameObject& o = make(R"({"tag": "Gravel", "components": {
            "MeshRenderer": {"mesh": {"primitive": "plane", "size": [10, 0, 10]},
                             "materials": [{"texture": "dirt", "normalMap": "dirt_normal"}]},
            "MeshCollider": {},
            "StadiumTerrainGenerator": {"p_mat": {"friction": 0.9}, "p_matTarmac": {"friction": 1.1}}}})");
        return *o.getComponent<StadiumTerrainGenerator>();
    }
};

TEST_F(Floor, TheGridCoversTwiceTheStadiumFromTheOriginAndFacesUp) {
    StadiumTerrainGenerator& f = floor();
    f.createTerrain(2, 1);
    EXPECT_TRUE(f.done);
    EXPECT_FLOAT_EQ(f.xTriangleSize, 100);
    EXPECT_FLOAT_EQ(f.zTriangleSize, 80);
    // Two cells a side need three rows of three vertices.
    ASSERT_EQ(f.vertices.size(), 9u);
    // Vertices are stored row by row, so row 1, column 2 is index 5, at x = 2 * 100 and z = 1 *
    // 80.
    EXPECT_EQ(f.vertices[1 * 3 + 2], vec3(200, 0, 80)) << "row 1, column 2";
    EXPECT_EQ(f.vertices.back(), vec3(200, 0, 160));
    // The same vertex as a share of the grid: column 2 of 2 and row 1 of 2.
    EXPECT_EQ(f.uvs[5], vec2(1, 0.5f));
    // Four cells of two triangles, with three indices each.
    EXPECT_EQ(f.triangles.size(), 24u);
    const MeshData* mesh = f.gameObject().getComponent<MeshRenderer>()->ownMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(isWellFormed(*mesh));
    for (const vec3& n : mesh->normals) EXPECT_GT(n.y, 0.99f);
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        const vec3 a = mesh->positions[mesh->indices[t]], b = mesh->positions[mesh->indices[t + 1]],
                   c = mesh->positions[mesh->indices[t + 2]];
        // With a at the origin, b = (100, 0, 0) and c = (0, 0, 80), y is 80 * 100 = 8000. Swapping
        // b and c would make it negative.
        EXPECT_GT(glm::cross(c - a, b - a).y, 0) << "wound to face up";
    }
}

TEST_F(Floor, DirtAndTarmacTakeTheirTilingTagAndSurface) {
    struct Case {
        bool tarmac;
        vec2 tiling;
        const char* texture;
        const char* tag;
        float friction;
    };
    for (const Case c : {Case{false, {8, 4}, "dirt", "Gravel", 0.9f}, Case{true, {16, 8}, "tarmac", "Untagged", 1.1f}}) {
        // A new floor for each case, because createTerrain changes tag and texture: the tarmac
        // case has to start from Gravel and dirt to show that both are replaced.
        StadiumTerrainGenerator& f = floor();
        // Must be set before createTerrain, which picks looks, tag and friction by it.
        f.tarmacStadium = c.tarmac;
        f.createTerrain(2, 1);
        const Material& m = f.gameObject().getComponent<MeshRenderer>()->materials.front();
        EXPECT_EQ(m.tiling, c.tiling);
        EXPECT_EQ(m.texture, c.texture);
        EXPECT_EQ(f.gameObject().tag, c.tag);
        EXPECT_FLOAT_EQ(f.gameObject().getComponent<MeshColliderComponent>()->material.friction, c.friction);
    }
}

TEST_F(Floor, ABallDroppedOnTheBuiltFloorComesToRestOnIt) {
    StadiumTerrainGenerator& f = floor();
    f.createTerrain(4, 3);
    // Far from the plain floor the data gave before the grid replaced it.
    GameObject& ball = make(R"({"components": {"Rigidbody": {"mass": 50}, "SphereCollider": {"radius": 0.5}}})");
    // The original plane reaches only 5 m from its middle, so if the collider still used it the
    // ball would fall past.
    ball.transform().setPosition(vec3(200, 3, 150));
    seconds(3);
    // The centre of a ball at rest lies one radius above the floor at height 0.
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

} // namespace
} // namespace cf
