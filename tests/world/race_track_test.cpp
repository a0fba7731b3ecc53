// The race track generator on the game's own track templates: each preset's nodes, gates,
// jumps and road, the opponent's mirrored twin, the order of its random draws, and golden
// tracks for fixed seeds; then the procedural stadium's race in the real game.
#include "SmallScene.h"

#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/components/Colliders.h"
#include "engine/spline/SplineNode.h"
#include "engine/spline/SplinePath.h"
#include "truck/MonsterTruckController.h"
#include "world/RaceTrackGenerator.h"
#include "world/StadiumGenerator.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace cf {
namespace {

// Lays tracks out from the game's own templates in a 100 by 80 field whose track bounds are 20 to
// 80 in x and 20 to 60 in z. The fixture's track() wires a generator up and stops there; lay()
// then seeds the engine's random generator and generates, so a test can replay the draws from the
// same seed. Results are read from the generator's nodes, gates and road, from the two track
// containers, and from the stadium, which receives the best time. The last test leaves the fixture
// and runs a race in the whole game.
constexpr float X = 100, Z = 80; // a stadium of (2, 1) straight pieces

class RaceTrack : public test::SmallScene {
  protected:
    // The templates are copied into the scene's temporary asset folder first, because track()
    // loads them by a path inside it. The stadium is a bare object carrying the one component the
    // generator needs to refer to.
    void SetUp() override {
        SmallScene::SetUp();
        std::filesystem::create_directories(assets.path() / "templates");
        std::filesystem::copy(
            std::filesystem::path(CRUSHFIELD_SOURCE_DIR) / "assets/templates/track",
            assets.path() / "templates/track", std::filesystem::copy_options::recursive);
        stadium =
            make(R"({"components": {"StadiumGenerator": {}}})").getComponent<StadiumGenerator>();
    }
    // The track template as the stadium would set it up, not laid out yet.
    RaceTrackGenerator& track(int preset) {
        GameObject& o =
            scene().instantiate(engine->assets().prefab("templates/track/race_track.json"));
        auto& t = *o.getComponent<RaceTrackGenerator>();
        // These are the values the stadium would hand over; they have to be in place before nodes
        // are positioned.
        t.stadiumGen = stadium;
        t.trackPreset = preset;
        t.stadiumXBounds = vec2(20, X - 20);
        t.stadiumZBounds = vec2(20, Z - 20);
        return t;
    }
    // Seeding comes after the template is instantiated and directly before generating, so the
    // first number drawn from the seed belongs to the layout.
    RaceTrackGenerator& lay(int preset, int seed = 7) {
        RaceTrackGenerator& t = track(preset);
        engine->random().seed(seed);
        t.generateTrack();
        return t;
    }
    static std::vector<vec3> positions(const std::vector<Transform*>& list) {
        std::vector<vec3> out;
        for (const Transform* t : list)
            out.push_back(t->position());
        return out;
    }
    // The pieces of a track container after its checkpoints: its jumps.
    static std::vector<GameObject*> jumps(const Transform& container, size_t checkpoints) {
        // Relies on the checkpoints being the container's first children. A piece added ahead of
        // them would be taken for a gate and shift the jumps.
        std::vector<GameObject*> out;
        for (size_t i = checkpoints; i < container.children().size(); ++i)
            out.push_back(&container.children()[i]->gameObject());
        return out;
    }

    // The scene holds the object; this only points at its component.
    StadiumGenerator* stadium = nullptr;
};

void expectNear(const std::vector<vec3>& actual, const std::vector<vec3>& expected) {
    // A mismatch in size leaves this helper at once, before the loop could index past the shorter
    // list. The calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_LT(glm::distance(actual[i], expected[i]), 1e-3f)
            << i << ": (" << actual[i].x << ", " << actual[i].y << ", " << actual[i].z << ")";
}

TEST_F(RaceTrack, EveryPresetGivesBothTrucksTheirGatesAlongALoftedRoad) {
    struct Preset {
        int preset;
        size_t minNodes, maxNodes;
        float bestTime;
    };
    // Fixed presets have one possible node count. Preset 3 has two end nodes and one to five inner
    // ones, hence 3 to 7.
    for (const Preset p :
         {Preset{0, 2, 2, 7}, Preset{1, 4, 4, 15}, Preset{2, 4, 4, 20}, Preset{3, 3, 7, 12}}) {
        SCOPED_TRACE(testing::Message() << "preset " << p.preset);
        RaceTrackGenerator& t = lay(p.preset);
        ASSERT_TRUE(t.generated());
        EXPECT_GE(t.nodes.size(), p.minNodes);
        EXPECT_LE(t.nodes.size(), p.maxNodes);
        EXPECT_EQ(stadium->bestTime, p.bestTime);
        EXPECT_EQ(t.playerStartPosition, vec3(20, 2, 20));
        EXPECT_EQ(t.playerStartRotation, vec3(0, 90, 0));

        // A gate at every node but the first, the first of them shown.
        ASSERT_EQ(t.checkPoints.size(), t.nodes.size() - 1);
        // Dropping the first node gives the expected gates: the truck starts there. Preset 1's
        // four nodes make three gates, the last at the final node.
        const std::vector<vec3> nodes = positions(t.nodes);
        expectNear(positions(t.checkPoints), std::vector<vec3>(nodes.begin() + 1, nodes.end()));
        ASSERT_EQ(t.checkPointsOpponent.size(), t.checkPoints.size());
        for (size_t i = 0; i < t.checkPoints.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "gate " << i);
            GameObject& mine = t.checkPoints[i]->gameObject();
            GameObject& theirs = t.checkPointsOpponent[i]->gameObject();
            EXPECT_EQ(mine.name, "CHECKPOINT(Clone)");
            EXPECT_EQ(theirs.name, "CHECKPOINT(Clone)");
            // Both trucks begin with gate 0 active and the later ones off. The opponent's gates
            // follow the same rule, though their markers stay hidden.
            EXPECT_EQ(mine.activeSelf(), i == 0);
            EXPECT_EQ(theirs.activeSelf(), i == 0);
            EXPECT_TRUE(mine.find("Marker")->activeSelf());
            EXPECT_FALSE(theirs.find("Marker")->activeSelf())
                << "the opponent's gates are not shown";
            const vec3 p0 = mine.transform().position();
            // The twin is mirrored across the middle of the field in z: a gate at z = 20 has its
            // counterpart at 80 - 20 = 60, with x and height unchanged.
            EXPECT_LT(glm::distance(theirs.transform().position(), vec3(p0.x, p0.y, Z - p0.z)),
                      1e-3f);
        }

        // The road runs through every node, one segment per span.
        const SplinePath& road = *t.splineFormer.get();
        // The nodes are compared by address, so the road must hang on the very transforms the
        // gates were taken from, in the same order; four nodes make three segments.
        ASSERT_EQ(road.chain().size(), t.nodes.size());
        for (size_t i = 0; i < t.nodes.size(); ++i)
            EXPECT_EQ(&road.chain()[i]->transform(), t.nodes[i]);
        EXPECT_EQ(road.loft.segmentCount, static_cast<int>(t.nodes.size()) - 1);
        EXPECT_FALSE(road.mesh().indices.empty());
    }
}

// Coordinates follow from the bounds 20 to 80 and 20 to 60. In preset 2 the z values 18, 30 and 48
// are 0.3, 0.5 and 0.8 of zmax = 60, so its second node lies slightly outside zmin = 20.
TEST_F(RaceTrack, FixedPresetsPutTheirNodesWhereTheLayoutSays) {
    expectNear(positions(lay(0).nodes), {{20, 0, 20}, {80, 0, 20}});
    RaceTrackGenerator& there = lay(1);
    expectNear(positions(there.nodes), {{20, 0, 20}, {80, 0, 20}, {80, 0, 30}, {20, 0, 30}});
    // Mirrored from the gates at z = 20, 30 and 30: 80 - 20 = 60 and 80 - 30 = 50.
    expectNear(positions(there.checkPointsOpponent), {{80, 0, 60}, {80, 0, 50}, {20, 0, 50}});
    // The fractions multiply zmax itself.
    expectNear(positions(lay(2).nodes), {{20, 0, 20}, {80, 0, 18}, {80, 0, 30}, {20, 0, 48}});
}

// Preset 1 in the smallest stadium turns back 10 m from its way out, closer than the road is
// wide: the road must bend round without folding over itself.
TEST_F(RaceTrack, TheTightUTurnsRoadNeverFoldsOver) {
    const MeshData& road = lay(1).splineFormer->mesh();
    ASSERT_FALSE(road.indices.empty());
    size_t folded = 0;
    for (size_t t = 0; t < road.indices.size(); t += 3) {
        const vec3 a = road.positions[road.indices[t]], b = road.positions[road.indices[t + 1]],
                   c = road.positions[road.indices[t + 2]];
        // With this winding the product points up for a road facing the sky: a = (0, 0, 0), b =
        // (1, 0, 0), c = (0, 0, 1) gives y = 1. Zero counts as folded too, so triangles squashed
        // flat or standing upright also fail.
        if (glm::cross(c - a, b - a).y <= 0) ++folded;
    }
    EXPECT_EQ(folded, 0u) << "of " << road.indices.size() / 3 << " triangles face down";
}

TEST_F(RaceTrack, AWavyStraightStepsAlongXAndJittersOnlyItsInnerNodes) {
    RaceTrackGenerator& t = track(3);
    // The steps are called one by one instead of through generateTrack, which fixes the node count
    // at four: the two the track begins with and two added.
    engine->random().seed(11);
    t.addNode();
    t.addNode();
    t.positionNodes();
    const std::vector<vec3> p = positions(t.nodes);
    ASSERT_EQ(p.size(), 4u);
    float jitter = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The step is the width divided by the number of nodes, 60 / 4 = 15, which puts them at x
        // = 20, 35, 50 and 65.
        EXPECT_NEAR(p[i].x, 20 + 15 * static_cast<float>(i), 1e-4f)
            << "stops one step short of xmax";
        EXPECT_LE(std::abs(p[i].z - 20), 5.0f);
        jitter += std::abs(p[i].z - 20);
    }
    EXPECT_EQ(p[0].z, 20);
    EXPECT_EQ(p[3].z, 20) << "the last node keeps zmin";
    // Both ends are checked to sit at z = 20, so any jitter summed here comes from the inner
    // nodes.
    EXPECT_GT(jitter, 0.1f);
    EXPECT_EQ(t.checkPoints.size(), 3u);
}

// The draws, replayed on a generator with the same seed: the count of jumps for every
// preset, then a template per jump; the return leg's count and templates for preset 1.
TEST_F(RaceTrack, JumpsStandOnTheStraightsAndTheDrawsKeepTheirOrder) {
    // In the order the generator picks from, since the replayed draw is used as an index into this
    // list.
    const std::vector<std::string> templates = {"JumpTable(Clone)", "JumpHump(Clone)",
                                                "JumpKicker(Clone)"};
    struct Jump {
        std::string name;
        vec3 position;
    };
    for (int preset = 0; preset < 4; ++preset)
        for (int seed : {3, 4, 5}) {
            SCOPED_TRACE(testing::Message() << "preset " << preset << ", seed " << seed);
            RaceTrackGenerator& t = lay(preset, seed);
            Random replay(seed);
            // The upper bound is exclusive, so this gives one to five inner nodes, then one z
            // offset for each. These draws come before the jump count.
            if (preset == 3)
                for (int inner = replay.randomInt(1, 6); inner > 0; --inner)
                    replay.randomFloat(-5, 5);
            std::vector<Jump> expected;
            // n shrinks as j grows, so fewer jumps stand than were drawn, and the spacing uses the
            // reduced n. From x0 = 20 to x1 = 80 a count of 3 gives two jumps: the first at 35,
            // the second at 35 + 45 / 2 * 1 = 57.5. Counts of 2 and 1 give one jump each, at 35.
            // The template is drawn once per jump placed.
            const auto group = [&](int n, float x0, float x1, float z) {
                for (int j = 0; j < n; --n, ++j) {
                    const std::string name = templates[static_cast<size_t>(replay.randomInt(0, 3))];
                    expected.push_back(
                        {name, vec3(x0 + 15 + (x1 - x0 - 15) / static_cast<float>(n) * j, 0, z)});
                }
            };
            // Two or three, drawn even for presets 2 and 3, which place no jumps; leaving it out
            // there would put the states out of step.
            const int n = replay.randomInt(2, 4);
            if (preset <= 1) group(n, 20, 80, 20);
            // The count is an argument, so it is drawn before the group draws its templates. The
            // return leg uses the same x positions as the way out, at z = 30.
            if (preset == 1) group(replay.randomInt(1, 4), 20, 80, 30);
            EXPECT_EQ(engine->random().state(), replay.state()) << "no other draw, none missing";

            const std::vector<GameObject*> mine = jumps(*t.trackModel, t.checkPoints.size());
            // The twin lives in its own container, which has as many gates ahead of its jumps, so
            // the same count skips them.
            const std::vector<GameObject*> theirs = jumps(t.t2->transform(), t.checkPoints.size());
            ASSERT_EQ(mine.size(), expected.size());
            ASSERT_EQ(theirs.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(mine[i]->name, expected[i].name);
                EXPECT_LT(glm::distance(mine[i]->transform().position(), expected[i].position),
                          1e-3f);
                // Facing the way the truck drives: +x out, -x back.
                const bool out = expected[i].position.z == 20;
                EXPECT_LT(glm::distance(mine[i]->transform().forward(), vec3(out ? 1 : -1, 0, 0)),
                          1e-4f);
                // The twin's jump stands mirrored, and is drawn just where its collider is.
                const Transform& twin = theirs[i]->transform();
                EXPECT_EQ(theirs[i]->name, expected[i].name);
                const vec3 p = expected[i].position;
                EXPECT_LT(glm::distance(twin.position(), vec3(p.x, p.y, Z - p.z)), 1e-3f);
                // The drawn axes include scale while the collider's come from the rotation alone.
                // A mirror made with a negative scale would flip an axis in the first and not in
                // the second, so the two would part.
                const glm::mat3 drawn(twin.localToWorld());
                const glm::mat3 collides = glm::mat3_cast(twin.rotation());
                for (int c = 0; c < 3; ++c)
                    EXPECT_LT(glm::distance(drawn[c], collides[c]), 1e-4f) << "axis " << c;
            }
        }
}

// A digest of the node positions in centimetres: any change to the draws or the layout
// shows here.
uint64_t digest(const std::vector<vec3>& points) {
    uint64_t h = 1469598103934665603ull;
    for (const vec3& p : points)
        for (int c = 0; c < 3; ++c) {
            // Rounding to whole centimetres keeps tiny float differences out of the digest, unless
            // a value lies right on a rounding edge.
            const auto cm = static_cast<int64_t>(std::lround(p[c] * 100));
            // The eight bytes go in lowest first: 20 m is 2000, or 0x7d0, so 0xd0 is mixed in and
            // then 0x07. The multiplication wraps at 64 bits, and each step builds on the last, so
            // the order of points and axes counts as well.
            for (int b = 0; b < 8; ++b)
                h = (h ^ static_cast<uint64_t>((cm >> (8 * b)) & 0xff)) * 1099511628211ull;
        }
    return h;
}

TEST_F(RaceTrack, FixedSeedsLayGoldenTracks) {
    struct Golden {
        int seed;
        size_t nodes;
        uint64_t digest;
    };
    // Preset 3 is used because its node count and offsets are random. Three nodes mean one inner
    // node was drawn, four mean two. The digest covers nodes alone; jumps do not enter it.
    for (const Golden g :
         {Golden{1, 3, 10312828062118979945ull}, Golden{2026, 4, 1647805525985095866ull}}) {
        SCOPED_TRACE(testing::Message() << "seed " << g.seed);
        const std::vector<vec3> nodes = positions(lay(3, g.seed).nodes);
        EXPECT_EQ(nodes.size(), g.nodes);
        EXPECT_EQ(digest(nodes), g.digest);
    }
}

TEST_F(RaceTrack, ATrackThatCannotBeLaidOutSaysWhatItNeedsAndLeavesTheListsAlone) {
    // A bare component, without the template's children that a layout is built from.
    GameObject& editorTrack = make(R"({"components": {"RaceTrackGenerator": {}}})");
    auto& t = *editorTrack.getComponent<RaceTrackGenerator>();
    // Throws away what was logged so far, so the search below can find only the message from this
    // call.
    Log::takeCaptured();
    t.generateTrack();
    EXPECT_NE(Log::takeCaptured().find("cannot lay a track out"), std::string::npos);
    EXPECT_FALSE(t.generated());
    EXPECT_TRUE(t.checkPoints.empty());

    RaceTrackGenerator& once = lay(1);
    // Kept for comparison: a refused second run must neither add gates to the list nor clear it.
    const size_t gates = once.checkPoints.size();
    once.generateTrack(); // a second time: its container is no longer empty
    EXPECT_NE(Log::takeCaptured().find("cannot lay a track out"), std::string::npos);
    EXPECT_EQ(once.checkPoints.size(), gates);
}

TEST_F(RaceTrack, TheStadiumStartsARaceWhereTheTrackBegins) {
    RaceTrackGenerator& t = track(1);
    // A plain object is enough, since only its position and heading are checked. Being created by
    // hand, it is woken by hand.
    GameObject& truck = scene().createObject("Truck");
    scene().awaken(truck);
    stadium->trackGen = &t;
    stadium->playerTruck = &truck;
    stadium->initiate();
    // The first call runs with raceTrack still off. The track must stay empty here, as a second
    // layout on the same container would be refused.
    EXPECT_FALSE(t.generated()) << "only a race lays a track";
    stadium->raceTrack = true;
    stadium->initiate();
    ASSERT_TRUE(t.generated());
    EXPECT_EQ(stadium->playerStartPosition, vec3(20, 2, 20));
    EXPECT_LT(glm::distance(truck.transform().position(), vec3(20, 2, 20)), 1e-5f);
    // The start rotation of 90 degrees about y turns the truck to face +x, along the first
    // straight.
    EXPECT_LT(glm::distance(truck.transform().forward(), vec3(1, 0, 0)), 1e-5f);
}

TEST(ProceduralStadium, ARaceRunsOnTheGeneratedTrackToItsLastGate) {
    test::TempDir data;
    {
        // Saved and closed within this block, before the game is built on the same folder and
        // reads its preferences.
        PreferenceStore prefs(data.path() / "preferences.json");
        prefs.setInt(keys::firstEverLogin, 1);
        prefs.save();
    }
    test::GameHarness race(data.path());
    // Mode and stadium are chosen before the scene is requested, because the run sets the stadium
    // up from them.
    selection().gameMode = Race;
    selection().selectedStadiumIndex = 1;
    race.gameManager().flow.playScene(GameManager::gameplayScene);
    ASSERT_TRUE(race.runUntilScene(GameManager::gameplayScene));
    GameManager& gm = race.gameManager();
    const RaceTrackGenerator& t = *gm.run.stadium()->trackGen.get();
    ASSERT_TRUE(t.generated());
    GameObject& truck = *gm.activeTruck.get();
    // The start lies 2 m above the first node; the tolerance leaves room for the truck to have
    // begun to drop.
    EXPECT_LT(glm::distance(truck.transform().position(), t.nodes[0]->position() + vec3(0, 2, 0)),
              1.0f);
    race.step(7 * 60); // past "GO!"
    const std::vector<Transform*> gates = truck.getComponent<MonsterTruckController>()->checkPoints;
    // Compares addresses: the truck must be given the track's own gates in the same order.
    ASSERT_EQ(gates, t.checkPoints);
    // The truck is put at the gates in order instead of being driven. Three steps give the contact
    // time to register and the next gate time to come on. The check at the top of the loop also
    // runs before the last gate, so passing the earlier ones must not end the race.
    for (const Transform* gate : gates) {
        EXPECT_FALSE(gm.run.ended);
        truck.transform().setPosition(gate->position() + vec3(0, 1.5f, 0));
        race.step(3);
    }
    EXPECT_TRUE(gm.run.ended);
}

} // namespace
} // namespace cf
