// The procedural stadium on small templates: the ring, the start gate, the tiers, the element
// count with mirroring, the order and number of draws, the mode's element list, and editor
// values that must still give a sound stadium.
#include "support/RecordingRun.h"
#include "SmallScene.h"

#include "engine/scene/Engine.h"
#include "world/StadiumGenerator.h"

#include <map>

namespace cf {
namespace {

// Builds stadiums from tiny templates that hold little but names, since the tests recognise pieces
// by name, position and place in the generator's lists. A test gets a StadiumGenerator from
// generator(), then calls initiate for a whole stadium, or generateBorders or decideElementIndex
// for one stage. The stages draw from the engine's shared random, so a test that counts draws
// seeds it first and compares its state with a fresh Random moved on by the expected number. Tests
// that build several stadiums in one scene clear away what would disturb the next count.
class Generator : public test::SmallScene {
protected:
    void SetUp() override {
        SmallScene::SetUp();
        // The tier names ending in 2 and 3 are the ones the height test looks up. BorderCamera is
        // found in the curves only, which gives one camera per corner.
        write("straight.json", R"({"name": "Straight", "children": {"BorderStraight2": {}, "BorderStraight3": {},
            "SparkThrow": {}, "Point Light": {}}})");
        write("curve.json", R"({"name": "Curve", "children": {"BorderCurve2": {}, "BorderCurve3": {},
            "BorderCamera": {}, "SparkThrow": {}, "Point Light": {}}})");
        write("gate.json", R"({"name": "Gate"})");
        write("a.json", R"({"name": "A"})");
        write("b.json", R"({"name": "B"})");
        write("block.json", R"({"name": "Block"})");
    }
    // A generator with the test templates and a part of its own (as a floor would be);
    // `fields` adds to or overrides its editor values.
    StadiumGenerator& generator(const std::string& fields) {
        // The extra fields come last in the object, so a key given twice, such as
        // elementsPossibilities, must take its later value for the override to work.
        GameObject& o = make(R"({"children": {"Floor": {}}, "components": {"StadiumGenerator": {"straightTemplate": "straight.json",
            "curveTemplate": "curve.json", "startBorderTemplate": "gate.json",
            "elements": ["a.json", "b.json"], "elementsPossibilities": [1, 1],
            "elementsSmashAttack": ["block.json"], "elementsSmashAttackPossibilities": [1])" +
                            (fields.empty() ? "" : ", " + fields) + "}}}");
        return *o.getComponent<StadiumGenerator>();
    }
    std::vector<GameObject*> rootsNamed(const std::string& name) {
        std::vector<GameObject*> out;
        for (GameObject* o : scene().roots())
            if (o->name == name && !o->destroyed()) out.push_back(o);
        return out;
    }
    Random& random() { return engine->random(); }
};

vec3 positionOf(const ObjectRef& o) { return o->transform().position(); }

TEST_F(Generator, TheRingHasItsSidesCornersCamerasAndBoundsAndTheTruckStartsAtTheGate) {
    GameObject& truck = scene().createObject("Truck");
    scene().awaken(truck);
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        random().seed(seed);
        StadiumGenerator& s = generator(R"("size": [3, 2])");
        // The truck must be known before initiate, which moves it to the start.
        s.playerTruck = &truck;
        s.initiate();
        const float X = 120, Z = 100;
        EXPECT_EQ(s.stadiumXBounds, vec2(0, X));
        EXPECT_EQ(s.stadiumZBounds, vec2(0, Z));
        const auto gates = rootsNamed("Gate(Clone)");
        ASSERT_EQ(gates.size(), 1u) << "exactly one gate outside race mode";
        // For 3 by 2 that is 10 straights, less one for the gate, plus 4 corners: 13. The corners
        // come last, so entries 0 to 8 are straights and 9 to 12 are corners, in the order of the
        // array below.
        ASSERT_EQ(s.borders.size(), 2u * (3 + 2) - 1 + 4) << "the gate replaces one straight and is not listed";
        for (size_t i = 0; i + 4 < s.borders.size(); ++i) EXPECT_EQ(s.borders[i]->name, "Straight(Clone)");
        const vec3 corners[] = {{0, 0, 0}, {X, 0, 0}, {X, 0, Z}, {0, 0, Z}};
        ASSERT_EQ(s.borderCams.size(), 4u);
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(positionOf(s.borders[s.borders.size() - 4 + c]), corners[c]);
            EXPECT_EQ(s.borderCams[c]->name, "BorderCamera");
        }
        // The start stands 10 m outside the gate, 11 m up, facing into the arena.
        const vec3 gate = gates.front()->transform().position();
        const vec3 start = s.playerStartPosition;
        EXPECT_FLOAT_EQ(start.y, 11);
        // Adding both horizontal offsets lets one check serve a gate on any of the four sides.
        EXPECT_FLOAT_EQ(std::abs(start.x - gate.x) + std::abs(start.z - gate.z), 15);
        EXPECT_LT(glm::distance(truck.transform().position(), start), 1e-4f);
        const vec3 inwards = truck.transform().forward();
        // A positive dot product means the truck's forward is less than 90 degrees off the line
        // from the gate to the arena's middle.
        EXPECT_GT(glm::dot(inwards, vec3(X / 2, 0, Z / 2) - gate), 0) << "faces the arena";
        // The next seed must find a single gate among the roots, so the old stadium goes and only
        // the truck stays.
        for (GameObject* o : scene().roots())
            if (o != &truck) scene().destroy(o);
        scene().flushDestroyed();
    }
}

TEST_F(Generator, InRaceModeNoGateStandsAndEveryStraightPositionMakesOneDraw) {
    random().seed(7);
    StadiumGenerator& s = generator(R"("size": [4, 3], "raceTrack": true)");
    s.generateBorders();
    // Equal states after 14 draws prove the number of draws and not just the outcome. The gate's
    // draw is thus made for each straight position even when no gate can stand, which keeps later
    // draws in step.
    Random expected(7);
    for (int i = 0; i < 2 * (4 + 3); ++i) expected.randomFloat(0, 1);
    EXPECT_EQ(random().state(), expected.state());
    EXPECT_TRUE(rootsNamed("Gate(Clone)").empty());
    // No straight gives way to a gate here: 14 straights and 4 corners make 18.
    EXPECT_EQ(s.borders.size(), 2u * (4 + 3) + 4);
}

TEST_F(Generator, HeightCutsTheTiersOfEveryStraightAndCorner) {
    for (int height : {1, 2, 3}) {
        SCOPED_TRACE(height);
        StadiumGenerator& s = generator(R"("size": [2, 2], "height": )" + std::to_string(height));
        s.generateBorders();
        // The cut tiers must be really gone before find looks for them.
        scene().flushDestroyed();
        for (const ObjectRef& piece : s.borders) {
            const bool corner = piece->name == "Curve(Clone)";
            // Checked both ways: height 2 must keep the second tier and lose the third.
            EXPECT_EQ(piece->find(corner ? "BorderCurve2" : "BorderStraight2") != nullptr, height >= 2) << piece->name;
            EXPECT_EQ(piece->find(corner ? "BorderCurve3" : "BorderStraight3") != nullptr, height >= 3) << piece->name;
        }
    }
}

// Quantity 0.8 on 4 x 3: halved per mirror, rounded up, then every placed element is copied.
TEST_F(Generator, MirroringHalvesTheDrawsAndCopiesEachPlacedElement) {
    struct Case {
        const char* symmetry;
        size_t placed, total;
    };
    // 0.8 of 12 places is 9.6, so 10 without a mirror. One mirror halves it to 4.8, rounded up to
    // 5 and doubled to 10. Two mirrors leave 2.4, rounded up to 3 and copied to 12.
    for (const Case c : {Case{R"("xSymmetry": true)", 5, 10}, Case{R"("zSymmetry": true)", 5, 10},
                         Case{R"("xSymmetry": true, "zSymmetry": true)", 3, 12}, Case{R"("xSymmetry": false)", 10, 10}}) {
        SCOPED_TRACE(c.symmetry);
        StadiumGenerator& s = generator(std::string(R"("size": [4, 3], "elementQuantity": 0.8, )") + c.symmetry);
        s.initiate();
        ASSERT_EQ(s.currentElements.size(), c.total);
        const float X = s.stadiumXBounds.y, Z = s.stadiumZBounds.y;
        for (size_t i = 0; i < c.placed; ++i) {
            const vec3 p = positionOf(s.currentElements[i]);
            EXPECT_GE(p.x, 20);
            // On a mirrored axis the originals keep to the first half, so their copies fall in the
            // other.
            EXPECT_LE(p.x, s.xSymmetry ? X / 2 : X - 20);
            EXPECT_LE(p.z, s.zSymmetry ? Z / 2 : Z - 20);
            std::vector<vec3> copies;
            // The originals are listed first, then one batch of copies after another in the same
            // order. With both mirrors and 3 placed, the copies of element 1 are at 4, 7 and 10:
            // mirrored in x, in z, and in both.
            for (size_t k = c.placed + i; k < c.total; k += c.placed) copies.push_back(positionOf(s.currentElements[k]));
            if (s.xSymmetry && s.zSymmetry) {
                ASSERT_EQ(copies.size(), 3u);
                EXPECT_LT(glm::distance(copies[0], vec3(X - p.x, 0, p.z)), 1e-4f);
                EXPECT_LT(glm::distance(copies[1], vec3(p.x, 0, Z - p.z)), 1e-4f);
                EXPECT_LT(glm::distance(copies[2], vec3(X - p.x, 0, Z - p.z)), 1e-4f);
                // The copy mirrored in both axes is the original turned half round. deltaAngle
                // compares the two across the wrap, so 359.99 and 0 count as close.
                const float turned = wrapAngle(s.currentElements[i]->transform().eulerAngles().y + 180);
                EXPECT_NEAR(deltaAngle(s.currentElements[c.total - c.placed + i]->transform().eulerAngles().y, turned), 0, 0.01f);
            } else if (!copies.empty()) {
                EXPECT_LT(glm::distance(copies[0], s.xSymmetry ? vec3(X - p.x, 0, p.z) : vec3(p.x, 0, Z - p.z)), 1e-4f);
            }
        }
        for (const ObjectRef& e : s.currentElements) scene().destroy(e.get());
        scene().flushDestroyed();
    }
}

TEST_F(Generator, ElementPicksAcceptByProbabilityAndFallBackWhenNoneIs) {
    struct Case {
        const char* probabilities;
        int draws; // from the generator
    };
    // With a probability of 1 the first try is accepted after two draws. With 0 or less none is:
    // two tries of two draws and one more for the fall-back make five. A negative value must cost
    // the same as 0.
    for (const Case c : {Case{"[1, 1]", 2}, Case{"[0, 0]", 2 * 2 + 1}, Case{"[-0.5, 0]", 2 * 2 + 1}}) {
        SCOPED_TRACE(c.probabilities);
        StadiumGenerator& s = generator(std::string(R"("elementsPossibilities": )") + c.probabilities);
        for (int seed = 0; seed < 20; ++seed) {
            random().seed(seed);
            const int i = s.decideElementIndex();
            EXPECT_TRUE(i == 0 || i == 1);
            Random expected(seed);
            // Raw draws are enough here, as only the generator's state is compared and not the
            // values.
            for (int d = 0; d < c.draws; ++d) expected.nextU32();
            EXPECT_EQ(random().state(), expected.state());
        }
    }
}

// The parameters, the ring and the elements draw first; elements' own set-up draws come later.
TEST_F(Generator, SetupDrawsTheParametersInRangeAndAStadiumOfOneSeedRepeats) {
    auto build = [&](int seed) {
        random().seed(seed);
        StadiumGenerator& s = generator(R"("randomizeParameters": true)");
        s.initiate();
        // The digest is taken at once, and the pointer stays usable because this test destroys no
        // stadium.
        return std::pair(s.layout().value(), &s);
    };
    std::map<std::uint64_t, int> layouts;
    for (int seed = 0; seed < 30; ++seed) {
        const auto [digest, s] = build(seed);
        // The second build runs while the first still stands, so the digest may depend on the seed
        // alone and not on what the scene already holds.
        EXPECT_EQ(build(seed).first, digest);
        ++layouts[digest];
        EXPECT_GE(s->height, 1);
        EXPECT_LE(s->height, 3);
        EXPECT_GE(s->size.x, 2);
        EXPECT_LE(s->size.x, 5);
        EXPECT_GE(s->size.y, 1);
        EXPECT_LE(s->size.y, 5);
        // One side longer than two is enough to allow symmetry: a 3 by 1 stadium may have it or
        // not, so it is not checked.
        if (s->size.x <= 2 && s->size.y <= 2) {
            EXPECT_FALSE(s->xSymmetry || s->zSymmetry) << "no symmetry draw";
        }
    }
    EXPECT_EQ(layouts.size(), 30u) << "every seed its own stadium";
}

TEST_F(Generator, TheModeChoosesTheElementListAndTheDerbyGetsNone) {
    test::RecordingRun run(scene());
    struct Case {
        StadiumElements wanted;
        const char* name; // of every element, or none
    };
    for (const Case c : {Case{StadiumElements::Freestyle, nullptr}, Case{StadiumElements::SmashAttack, "Block(Clone)"},
                         Case{StadiumElements::None, nullptr}}) {
        // The wanted list has to be set before initiate, which picks the elements.
        run.settings.stadiumElements = c.wanted;
        StadiumGenerator& s = generator(R"("size": [3, 3], "elementQuantity": 1)");
        s.initiate();
        if (c.wanted == StadiumElements::None) {
            EXPECT_TRUE(s.currentElements.empty());
            // The floor comes from generator() itself, so one child means that nothing was added
            // to it.
            EXPECT_EQ(s.gameObject().transform().children().size(), 1u) << "its floor only";
        } else {
            // Quantity 1 on 3 by 3 fills nine places, with no mirror to round the number up.
            EXPECT_EQ(s.currentElements.size(), 9u);
        }
        for (const ObjectRef& e : s.currentElements) {
            if (c.name) {
                EXPECT_EQ(e->name, c.name);
            } else {
                // Freestyle picks by chance between two templates, so either name is right.
                EXPECT_TRUE(e->name == "A(Clone)" || e->name == "B(Clone)") << e->name;
            }
        }
    }
}

TEST_F(Generator, BrokenEditorValuesGiveALogLineAndStillAStadium) {
    struct Case {
        const char* fields;
        const char* logged;
        size_t borders;
    };
    // The border count shows what survives each bad value. Size 0 by 0 leaves the four corners and
    // no gate, a 2 by 2 ring keeps its 11 whatever the elements do, and 1000 straights are cut to
    // 40, which gives 85.
    for (const Case c : {
             Case{R"("size": [0, 0], "elementQuantity": 1)", "no place for the start gate", 4},
             Case{R"("size": [2, 2], "elementQuantity": 1, "elements": [], "elementsPossibilities": [])",
                  "no element templates", 2 * 4 - 1 + 4},
             Case{R"("size": [2, 2], "elementQuantity": 1, "elementsPossibilities": [-1, 1])", "below 0", 2 * 4 - 1 + 4},
             Case{R"("size": [2, 2], "elementQuantity": 1e9)", "are cut to", 2 * 4 - 1 + 4},
             Case{R"("size": [1000, 1])", "is cut to", 2 * (40 + 1) - 1 + 4},
         }) {
        SCOPED_TRACE(c.fields);
        StadiumGenerator& s = generator(c.fields);
        // Throws away what was logged so far, so that the search below sees only the messages of
        // initiate.
        Log::takeCaptured();
        s.initiate();
        EXPECT_NE(Log::takeCaptured().find(c.logged), std::string::npos);
        EXPECT_EQ(s.borders.size(), c.borders);
        EXPECT_EQ(s.borderCams.size(), 4u);
        // This limit matters for the quantity of 1e9, which must be cut and not drawn in full.
        EXPECT_LE(s.currentElements.size(), static_cast<size_t>(StadiumGenerator::maxElementDraws));
        // The generator is a root too, so s must not be used after the flush.
        for (GameObject* o : scene().roots()) scene().destroy(o);
        scene().flushDestroyed();
    }
}

} // namespace
} // namespace cf
