// The spline path on its object: nodes appended as children and chained by their links, the
// road handed to the renderer and the collider, and both rebuilt when a node moves.
#include "world/SmallScene.h"

#include "engine/components/MeshRenderer.h"
#include "engine/components/PhysicsScene.h"
#include "engine/spline/SplineNode.h"
#include "engine/spline/SplinePath.h"

namespace cf {
namespace {

class Path : public test::SmallScene {
  protected:
    // A road at (100, 0, 0) from data, with two nodes already linked, 20 m apart along z.
    SplinePath& road() {
        // The path stands away from the origin so that a mix-up of axes shows: the mesh is
        // expected around x = 0, the collider around x = 100.
        GameObject& o = make(R"({"position": [100, 0, 0], "components": {
            "SplinePath": {"profile": [[-4, 0], [4, 0]], "segmentCount": 1},
            "MeshRenderer": {},
            "MeshCollider": {}},
          "children": {"A": {"components": {"SplineNode": {}}},
                       "B": {"position": [0, 0, 20], "components": {"SplineNode": {"previous": "A"}}}}})");
        return *o.getComponent<SplinePath>();
    }
    // The ray starts 5 m above the point and reaches 10 m down, so it finds a collider up to 5 m
    // above or below the point.
    bool roadUnder(const vec3& point) {
        return scene()
            .extension<PhysicsScene>()
            .raycast(point + vec3(0, 5, 0), vec3(0, -1, 0), 10)
            .has_value();
    }
};

TEST_F(Path, ADataChainIsLoftedAndHandedToTheRendererAndCollider) {
    SplinePath& path = road();
    ASSERT_EQ(path.chain().size(), 2u);
    EXPECT_EQ(path.startNode()->gameObject().name, "A");
    EXPECT_EQ(path.endNode()->gameObject().name, "B");
    const MeshData* drawn = path.gameObject().getComponent<MeshRenderer>()->ownMesh();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->positions, path.mesh().positions);
    // The profile spans x from -4 to 4 and the nodes lie at z = 0 and z = 20, which gives these
    // corners without the path's offset of 100.
    const Bounds b = computeBounds(path.mesh());
    EXPECT_LT(glm::distance(b.min, vec3(-4, 0, 0)), 1e-3f) << "in the path's own axes";
    EXPECT_LT(glm::distance(b.max, vec3(4, 0, 20)), 1e-3f);
    // The scene runs for a moment before the physics is queried. The road then covers x from 96 to
    // 104, so 102 is on it and 106 beside it.
    seconds(0.05f);
    EXPECT_TRUE(roadUnder(vec3(102, 0, 10)));
    EXPECT_FALSE(roadUnder(vec3(106, 0, 10)));
}

TEST_F(Path, AppendedNodesGrowTheChainAndMovedNodesMoveTheRoad) {
    SplinePath& path = road();
    SplineNode& node = path.appendNode();
    EXPECT_EQ(node.transform().parent(), &path.transform());
    EXPECT_EQ(node.transform().position(), vec3(100, 0, 0)) << "born where the path stands";
    // The new node joins the chain through its link to the previous node, set here before the
    // refresh that the chain is checked after.
    node.previous = path.endNode();
    // Local (30, 0, 20) is (130, 0, 20) in the world, so the probe at x = 120 lies between node B
    // and this one.
    node.transform().setLocalPosition(vec3(30, 0, 20));
    path.refreshStartAndEnd();
    ASSERT_EQ(path.chain().size(), 3u);
    EXPECT_EQ(path.endNode(), &node);
    seconds(0.05f);
    EXPECT_TRUE(roadUnder(vec3(120, 0, 20)));

    // Moved by whoever shapes the road, without asking: the next frame has it.
    node.transform().setLocalPosition(vec3(0, 0, 50));
    // No refresh is called here. The three nodes now lie in line at z = 0, 20 and 50, so x = 120
    // is off the road and z = 45 is on its last stretch.
    seconds(0.05f);
    EXPECT_FALSE(roadUnder(vec3(120, 0, 20)));
    EXPECT_TRUE(roadUnder(vec3(100, 0, 45)));
    EXPECT_GT(computeBounds(path.mesh()).max.z, 49.9f);
}

TEST_F(Path, LinksThatLoopEndTheChainWithAWarning) {
    SplinePath& path = road();
    auto* a = path.startNode();
    // Now A names B as its previous node while B still names A, which closes the loop.
    a->previous = path.endNode();
    SplineNode& c = path.appendNode();
    c.previous = path.endNode();
    // Empties the captured log, so the warning found below can only come from the refresh.
    Log::takeCaptured();
    path.refreshStartAndEnd();
    EXPECT_NE(Log::takeCaptured().find("loop"), std::string::npos);
    // Followed back from C, the links reach both A and B and then return to one of them; the chain
    // has to stop there with each node in it once.
    EXPECT_EQ(path.chain().size(), 3u);
    EXPECT_EQ(path.endNode(), &c);
}

TEST_F(Path, DataThatCannotMakeARoadIsRefusedNamingTheField) {
    EXPECT_NE(refusal(R"({"components": {"SplinePath": {"profile": [[0, 0]]}}})").find("profile"),
              std::string::npos);
    EXPECT_NE(
        refusal(R"({"components": {"SplinePath": {"sampleSpacing": 0}}})").find("sampleSpacing"),
        std::string::npos);
    // X exists as a child but carries no SplineNode, so the link has nothing to point to.
    EXPECT_NE(refusal(R"({"components": {"SplineNode": {"previous": "X"}}, "children": {"X": {}}})")
                  .find("previous"),
              std::string::npos);
}

} // namespace
} // namespace cf
