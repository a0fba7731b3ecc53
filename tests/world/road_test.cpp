// The hill road on small templates: the first group's level start, groups handing their end
// to the next, the pick-up and crest rules, and groups freed far behind the truck.
#include "SmallScene.h"

#include "engine/spline/SplinePath.h"
#include "world/LayoutDigest.h"
#include "world/RoadGenerator.h"
#include "world/SplineGroupGenerator.h"

#include <set>

namespace cf {
namespace {

class Road : public test::SmallScene {
protected:
    void SetUp() override {
        SmallScene::SetUp();
        write("refuel.json", R"({"name": "Refuel"})");
        write("credit.json", R"({"name": "Credit"})");
        write("peak.json", R"({"name": "Peak"})");
        engine->random().seed(1);
    }
    // A road over a group of `groupLength` appended nodes, switched on with a truck at z.
    RoadGenerator& road(int groupLength, float truckZ = 0) {
        // Templates are cached by path: one file per length.
        const std::string file = "group" + std::to_string(groupLength) + ".json";
        write(file, R"({"components": {
            "SplinePath": {"profile": [[-4, 0], [4, 0]]},
            "SplineGroupGenerator": {"nodes": ["Node0", "Node1"], "groupLength": )" + std::to_string(groupLength) + R"(,
                "bound": "Bound", "resolutionY": 18, "factorY": 0.3, "factorZ": 0.02, "peakObjects": ["peak.json"],
                "refuelTemplate": "refuel.json", "creditTemplate": "credit.json"}},
            "children": {"Node0": {"components": {"SplineNode": {}}},
                         "Node1": {"position": [0, 0, 12], "components": {"SplineNode": {"previous": "Node0"}}},
                         "Bound": {"active": false}}})");
        truck = &make(R"({"tag": "Player"})");
        truck->transform().setPosition(vec3(0, 0, truckZ));
        GameObject& o = make(R"({"components": {"RoadGenerator": {"splineGroup": ")" + file + R"(", "freeBehind": 150}}})");
        engine->frame(1 / 60.0f);
        return *o.getComponent<RoadGenerator>();
    }
    static SplineGroupGenerator& group(const ObjectRef& o) { return *o->getComponent<SplineGroupGenerator>(); }
    // Grows the road by `groups` groups, the truck just past each newest group's middle, and
    // hands `visit` each group as it is made (older ones are freed as the truck goes on).
    template <class F> void grow(RoadGenerator& r, int groups, F&& visit) {
        visit(group(r.currentGroup));
        for (int k = 0; k < groups - 1; ++k) {
            const SplineGroupGenerator& newest = group(r.currentGroup);
            truck->transform().setPosition(newest.nodes[newest.nodes.size() / 2]->position() + vec3(0, 0, 1));
            engine->frame(1 / 60.0f);
            visit(group(r.currentGroup));
        }
    }
    // The picked-up kinds a group placed, by name.
    static int count(const SplineGroupGenerator& g, const std::string& name) {
        int n = 0;
        for (const ObjectRef& p : g.placed()) n += p && p->name == name + "(Clone)";
        return n;
    }

    GameObject* truck = nullptr;
};

TEST_F(Road, TheFirstGroupStartsLevelAndEachGroupEndsLevelWhereTheNextBegins) {
    RoadGenerator& r = road(2); // groups of four nodes
    SplineGroupGenerator& first = group(r.groups().front());
    ASSERT_EQ(first.nodes.size(), 4u);
    EXPECT_EQ(first.nodes[0]->position(), vec3(0, 0, -60));
    EXPECT_EQ(first.nodes[1]->position(), vec3(0, 0, 20));
    const vec3 third = first.nodes[2]->position();
    EXPECT_EQ(third.x, 0);
    EXPECT_GE(third.z, 30);
    EXPECT_LT(third.z, 40);
    const vec3 last = first.nodes[3]->position();
    EXPECT_EQ(last.y, third.y) << "the last node takes node 2's height: the group ends level";
    EXPECT_GE(last.z - third.z, 10) << "and keeps its own run";
    EXPECT_LT(last.z - third.z, 20);
    // The road's last metre, the top of its profile: level where the next group starts level.
    const std::vector<vec3>& surface = first.splineFormer->mesh().positions;
    ASSERT_GE(surface.size(), 4u);
    const vec3 end = surface[surface.size() - 1], metreBefore = surface[surface.size() - 3];
    ASSERT_NE(third.y, 0) << "a seed whose node 2 climbs or falls";
    EXPECT_NEAR((end.y - metreBefore.y) / (end.z - metreBefore.z), 0, 0.01f) << "no kink at the join";
    EXPECT_TRUE(first.bound->activeSelf());

    truck->transform().setPosition(vec3(0, 0, third.z + 1));
    engine->frame(1 / 60.0f);
    ASSERT_EQ(r.groups().size(), 2u);
    SplineGroupGenerator& second = group(r.groups().back());
    EXPECT_EQ(second.nodes[0]->position(), last) << "the next group starts at the last node";
    EXPECT_EQ(second.nodes[1]->position().y, last.y) << "and runs on level";
    EXPECT_FALSE(second.bound->activeSelf()) << "only the first group shows its bound";
}

TEST_F(Road, PickUpsNeedLongGroupsAndTheirCountersStartAfreshInEachGroup) {
    const struct {
        int appended;   // nodes per group: two more
        bool credits;   // money from the 15th node
        bool refuels;   // fuel from the 20th at the earliest
    } cases[] = {{12, false, false}, {13, true, false}, {17, true, false}, {40, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appended);
        RoadGenerator& r = road(c.appended);
        int credits = 0, refuels = 0;
        grow(r, 8, [&](const SplineGroupGenerator& g) {
            credits += count(g, "Credit");
            refuels += count(g, "Refuel");
            for (const ObjectRef& p : g.placed())
                if (p->name == "Credit(Clone)") {
                    EXPECT_EQ(p->transform().position(), g.nodes[14]->position() + vec3(0, 2, 0)) << "the first money";
                    break;
                }
        });
        EXPECT_EQ(credits > 0, c.credits);
        EXPECT_EQ(refuels > 0, c.refuels) << "a countdown carried over would reach zero in short groups";
        scene().destroy(&r.gameObject());
        scene().destroy(truck);
        engine->frame(1 / 60.0f);
    }
}

TEST_F(Road, CrestDecorationsStandOnInnerNodesHigherThanBothNeighbours) {
    RoadGenerator& r = road(60);
    int peaks = 0;
    grow(r, 5, [&](const SplineGroupGenerator& s) {
        std::set<size_t> crests;
        for (size_t i = 1; i + 1 < s.nodes.size(); ++i)
            if (s.nodes[i]->position().y > s.nodes[i - 1]->position().y && s.nodes[i]->position().y > s.nodes[i + 1]->position().y)
                crests.insert(i);
        for (const ObjectRef& p : s.placed()) {
            if (p->name != "Peak(Clone)") continue;
            ++peaks;
            const auto at = std::find_if(s.nodes.begin(), s.nodes.end(),
                                         [&](const Transform* n) { return n->position() == p->transform().position(); });
            ASSERT_NE(at, s.nodes.end());
            EXPECT_TRUE(crests.contains(static_cast<size_t>(at - s.nodes.begin())));
        }
    });
    EXPECT_GT(peaks, 3);
}

TEST_F(Road, GroupsFarBehindAreFreedWithTheirPickUps) {
    RoadGenerator& r = road(30);
    const size_t objectsAtStart = scene().objectCount();
    size_t most = 0;
    // 20 km, 10 m a frame.
    for (float z = 0; z < 20000; z += 10) {
        truck->transform().setPosition(vec3(0, 0, z));
        engine->frame(1 / 60.0f);
        most = std::max(most, r.groups().size());
    }
    EXPECT_LE(most, 3u);
    EXPECT_LT(scene().objectCount(), objectsAtStart + 3 * 40) << "no pick-up outlives its group";
    EXPECT_LT(group(r.groups().front()).nodes.back()->position().z, 20000 + 1000);
}

TEST_F(Road, TheFirstFiveGroupsOfASeedKeepTheirHeights) {
    RoadGenerator& r = road(30);
    LayoutDigest digest;
    grow(r, 5, [&](const SplineGroupGenerator& g) {
        for (const Transform* node : g.nodes) digest.add("node", node->position());
    });
    EXPECT_EQ(digest.pieces(), 5 * 32);
    EXPECT_EQ(digest.text(), "1ec149a7423b753d") << "heights of seed 1 changed: the road no longer draws as it did";
}

} // namespace
} // namespace cf
