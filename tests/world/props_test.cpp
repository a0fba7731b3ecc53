// The props the stadium places: breakable blocks, element looks and car rows, texture
// variants and timed removal.
#include "support/RecordingRun.h"
#include "SmallScene.h"

#include "common/Keys.h"
#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "world/ElementInitializer.h"
#include "world/SelfDestruct.h"
#include "world/SmashBlock.h"
#include "world/UvChanger.h"

namespace cf {
namespace {

using Props = test::SmallScene;

// Tests the stadium's props by writing small JSON templates, building objects from them, stepping
// time and inspecting the scene. This helper turns a force into the impulse of one fixed step,
// which SmashBlock::contactForce turns back into the force, so the block tests can state forces
// directly. The block tests call onCollisionEnter themselves and read the outcome from a
// RecordingRun as well as from the scene's roots. The element tests seed the engine's random
// generator before the object starts, because the start is where the draws happen.
Collision hit(const vec3& force) {
    Collision c;
    c.impulse = force * Time::fixedDeltaTime;
    return c;
}

TEST(SmashBlockForce, TheSumOfTheComponentsMustExceedTen) {
    struct Case {
        vec3 force;
        bool breaks;
    };
    // The components are summed with their signs and the size of the sum is compared: 30 - 25 - 2
    // = 3 holds although one part is large, -4 - 4 - 4 = -12 breaks, and exactly 10 still holds.
    for (const Case c : {Case{{30, -25, -2}, false}, Case{{4, 4, 4}, true}, Case{{-4, -4, -4}, true},
                         Case{{10, 0, 0}, false}, Case{{0, 0, 0}, false}}) {
        EXPECT_EQ(SmashBlock::breaksUnder(SmashBlock::contactForce(hit(c.force))), c.breaks)
            << c.force.x << " " << c.force.y << " " << c.force.z;
    }
}

class Blocks : public test::SmallScene {
protected:
    // The template must be on disk before a block bursts, as the block names it by file. Its two
    // fragments sit 0.5 to either side of the centre, each with a collider that the fragment test
    // watches.
    void SetUp() override {
        SmallScene::SetUp();
        write("broken.json", R"({"name": "Broken", "children": {
            "F0": {"position": [-0.5, 0, 0], "components": {"MeshRenderer": {}, "MeshCollider": {"convex": true}}},
            "F1": {"position": [0.5, 0, 0], "components": {"MeshRenderer": {}, "MeshCollider": {"convex": true}}}}})");
        run = std::make_unique<test::RecordingRun>(scene());
    }
    // The block is placed and turned before the step that runs its start, so the start sees the
    // final pose.
    SmashBlock& block(const vec3& at, float yaw) {
        GameObject& o = make(R"({"name": "Block", "components": {"SmashBlock": {"smashedTemplate": "broken.json"}}})");
        o.transform().setPosition(at);
        o.transform().setEulerAngles(vec3(0, yaw, 0));
        seconds(1 / 60.0f); // its start
        return *o.getComponent<SmashBlock>();
    }
    // A destroyed object can still be among the roots until the step ends, hence the check on
    // destroyed().
    std::vector<GameObject*> broken() {
        std::vector<GameObject*> out;
        for (GameObject* o : scene().roots())
            if (o->name == "Broken(Clone)" && !o->destroyed()) out.push_back(o);
        return out;
    }
    // Being a member of the derived fixture, it is destroyed before the base's members.
    std::unique_ptr<test::RecordingRun> run;
};

TEST_F(Blocks, ABlockIsArmedAfterFiveSecondsAndCountedOnceHoweverOftenItIsHit) {
    SmashBlock& b = block(vec3(3, 1, 4), -90);
    EXPECT_EQ(run->blocks, 1);
    GameObject& object = b.gameObject();
    // With the start step this makes about 4.92 s, just short of the five; the 0.15 s further down
    // brings it to about 5.07 s.
    seconds(4.9f);
    b.onCollisionEnter(hit({50, 50, 50}));
    EXPECT_FALSE(object.destroyed()) << "not armed yet";
    EXPECT_TRUE(broken().empty());
    seconds(0.15f);
    ASSERT_TRUE(b.initialized);
    b.onCollisionEnter(hit({30, -25, -2}));
    EXPECT_FALSE(object.destroyed()) << "components cancel out";
    b.onCollisionEnter(hit({4, 4, 4}));
    // Two hits leave two sets of pieces but one count, so the bonus seconds checked below are
    // added once.
    b.onCollisionEnter(hit({4, 4, 4})); // the same step, before the block is gone
    EXPECT_TRUE(object.destroyed());
    EXPECT_EQ(broken().size(), 2u) << "each hit bursts";
    ASSERT_EQ(run->smashedAt.size(), 1u) << "counted, timed and recorded once";
    EXPECT_LT(glm::distance(run->smashedAt[0], vec3(3, 1, 4)), 1e-4f);
    EXPECT_NEAR(run->smashedRotation[0].y, 270, 1e-3f) << "brought into 0..360";
    EXPECT_FLOAT_EQ(run->clockSeconds, SmashBlock::bonusSeconds);
    const GameObject& pieces = *broken().front();
    EXPECT_LT(glm::distance(pieces.transform().position(), vec3(3, 1, 4)), 1e-4f);
}

TEST_F(Blocks, FragmentsLoseTheirCollidersAtOnceAndVanishAfterThreeSeconds) {
    SmashBlock& b = block(vec3(0, 1, 0), 0);
    seconds(5.1f);
    b.onCollisionEnter(hit({20, 0, 0}));
    // One step lets the pieces start; their colliders are still on here and go off within the next
    // 0.1 s.
    seconds(1 / 60.0f);
    GameObject& pieces = *broken().front();
    ASSERT_EQ(pieces.transform().children().size(), 2u);
    GameObject& fragment = pieces.transform().children().front()->gameObject();
    EXPECT_TRUE(fragment.getComponent<MeshColliderComponent>()->enabled());
    seconds(0.1f);
    EXPECT_FALSE(fragment.getComponent<MeshColliderComponent>()->enabled());
    // About 2.82 s after the hit the fragments are still there; the last 0.3 s takes it to about
    // 3.12 s, past their three seconds.
    seconds(2.7f);
    EXPECT_EQ(pieces.transform().children().size(), 2u);
    seconds(0.3f);
    EXPECT_TRUE(pieces.transform().children().empty());
}

TEST(ElementLods, TheDestructionQualityPicksTheVariant) {
    struct Case {
        int quality, count, shown;
    };
    // Variants run from the most detailed to the least, so the index is 2 - quality, held to the
    // last one: quality 0 of 3 gives 2, quality 0 of 1 gives 0. A quality outside 0 to 2, or an
    // empty list, gives -1 for no variant.
    for (const Case c : {Case{0, 3, 2}, Case{1, 3, 1}, Case{2, 3, 0}, Case{1, 2, 1}, Case{0, 1, 0}, Case{3, 3, -1},
                         Case{-1, 2, -1}, Case{2, 0, -1}})
        EXPECT_EQ(ElementInitializer::lodShown(c.quality, c.count), c.shown) << c.quality << " of " << c.count;
}

TEST_F(Props, AnElementShowsOneVariantTakesAScaleInItsBoundsAndMaySwitchPartsOn) {
    // Set before any element is made, since the variant is picked when the element starts.
    engine->prefs().setInt(keys::destructionQuality, 1);
    write("variant.json", R"({"name": "V", "children": {
        "High": {"components": {"MeshRenderer": {"mesh": {"uvSets": 4}}, "UvChanger": {}}},
        "Low": {"components": {"MeshRenderer": {"mesh": {"uvSets": 4}}, "UvChanger": {}}},
        "Body": {"components": {"BoxCollider": {"size": [2, 2, 2]}}},
        "Extra": {"active": false}},
        "components": {"ElementInitializer": {"lods": ["High", "Low"], "element": "Body",
            "xScaleBounds": [0.5, 0.7], "yScaleBounds": [2, 3], "randomObjects": ["Extra"]}}})");
    int extras = 0;
    // Thirty seeds give the random switch room to show both results: at four in ten about 12
    // extras are expected, and the limits below accept 4 to 21.
    for (int seed = 0; seed < 30; ++seed) {
        engine->random().seed(seed);
        GameObject& e = make(R"({"template": "variant.json"})");
        seconds(1 / 60.0f);
        EXPECT_FALSE(e.find("High")->activeSelf());
        EXPECT_TRUE(e.find("Low")->activeSelf()) << "medium with two variants shows the last";
        // A mesh of its own would show that the hidden part's UvChanger had run.
        EXPECT_EQ(e.find("High")->getComponent<MeshRenderer>()->ownMesh(), nullptr) << "hidden variants keep their look";
        const vec3 scale = e.find("Body")->transform().localScale();
        EXPECT_GE(scale.x, 0.5f);
        EXPECT_LE(scale.x, 0.7f);
        // Both y and z draw from yScaleBounds; there is no separate range for z.
        for (float yz : {scale.y, scale.z}) {
            EXPECT_GE(yz, 2);
            EXPECT_LE(yz, 3);
        }
        EXPECT_NE(scale.y, scale.z) << "two draws from the one range";
        extras += e.find("Extra")->activeSelf();
        scene().destroy(&e);
    }
    EXPECT_GT(extras, 3);
    EXPECT_LT(extras, 22) << "about four in ten";
}

TEST_F(Props, AnElementDrawsInItsStartSoTheStadiumsDrawsComeFirst) {
    write("scaled.json", R"({"components": {"ElementInitializer": {"element": ".", "xScaleBounds": [1, 2]}}})");
    engine->random().seed(3);
    make(R"({"template": "scaled.json"})");
    // A second generator with the same seed serves as the yardstick: equal states mean equally
    // many draws, whatever the values were used for.
    Random expected(3);
    EXPECT_EQ(engine->random().state(), expected.state()) << "nothing drawn while placed";
    seconds(1 / 60.0f);
    // One 32-bit number for each of x, y and z, also for the axes the template gives no bounds.
    for (int i = 0; i < 3; ++i) expected.nextU32();
    EXPECT_EQ(engine->random().state(), expected.state()) << "three scale draws once started";
}

TEST_F(Props, ACarRowRunsAlongZWithItsEndPiecesPastTheLastCar) {
    write("car.json", R"({"name": "Car"})");
    write("end.json", R"({"name": "End", "children": {"Ramp": {}, "INITIALIZER": {"components": {
        "ElementInitializer": {"element": "Ramp"}}}}})");
    write("row.json", R"({"name": "Row", "components": {"ElementInitializer": {"element": ".", "carArray": true,
        "carElements": ["car.json"], "arrayStart": "end.json", "arrayEnd": "end.json",
        "yScaleBoundsArrayEnds": [1.5, 1.5]}}})");
    // The row's length is random, so seeds are tried until a row of three turns up; its end piece
    // is then checked against a figure worked out by hand.
    bool sawThree = false;
    for (int seed = 0; seed < 30 && !sawThree; ++seed) {
        engine->random().seed(seed);
        GameObject& row = make(R"({"template": "row.json"})");
        row.transform().setPosition(vec3(10, 0, 20));
        row.transform().setEulerAngles(vec3(0, 35, 0)); // the row ignores the element's turn
        seconds(1 / 60.0f);
        const int n = row.getComponent<ElementInitializer>()->arrayLength;
        ASSERT_GE(n, 2);
        ASSERT_LE(n, 4);
        std::vector<GameObject*> cars, ends;
        // Anything that is not a car counts as an end piece; the start piece comes first among the
        // children, which the indices below rely on.
        for (Transform* child : row.transform().children())
            (child->gameObject().name == "Car(Clone)" ? cars : ends).push_back(&child->gameObject());
        ASSERT_EQ(cars.size(), static_cast<size_t>(n)) << "a one-template list gives that template";
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_LT(glm::distance(ends[0]->transform().position(), vec3(10, 0, 20 - 5.3f)), 1e-3f);
        // For three cars this is 1.7 * 3 + 4 = 9.1 past the row's origin. The last car stands at
        // 3.4, so the end piece is 5.7 beyond it.
        EXPECT_LT(glm::distance(ends[1]->transform().position(), vec3(10, 0, 20 + 1.7f * n + 4)), 1e-3f);
        EXPECT_NEAR(ends[1]->transform().eulerAngles().y, 180, 1e-3f);
        for (int i = 0; i < n; ++i) {
            // Cars stand 2.3 to the side of the row's origin and 1.7 apart, the first level with
            // the origin in z.
            EXPECT_LT(glm::distance(cars[static_cast<size_t>(i)]->transform().position(), vec3(12.3f, 0, 20 + 1.7f * i)), 1e-3f);
            EXPECT_NEAR(cars[static_cast<size_t>(i)]->transform().eulerAngles().y, 90, 1e-3f);
        }
        // The bounds [1.5, 1.5] leave the draw one possible result. The scale lands on the Ramp
        // because the end piece's own ElementInitializer names it as its element.
        EXPECT_FLOAT_EQ(ends[0]->find("Ramp")->transform().localScale().y, 1.5f) << "the row's end scale";
        if (n == 3) {
            sawThree = true;
            EXPECT_NEAR(ends[1]->transform().position().z - 20, 9.1f, 1e-3f);
        }
        scene().destroy(&row);
    }
    EXPECT_TRUE(sawThree);
}

TEST_F(Props, AUvChangerSwapsInAnAlternateSetOnItsOwnMeshOnly) {
    GameObject& a = make(R"({"components": {"MeshRenderer": {"mesh": {"uvSets": 4}}, "UvChanger": {"uvIndex": 2}}})");
    GameObject& b = make(R"({"components": {"MeshRenderer": {"mesh": {"uvSets": 4}}, "UvChanger": {"uvIndex": 0}}})");
    GameObject& c = make(R"({"components": {"MeshRenderer": {}, "UvChanger": {"uvIndex": 1}}})");
    // Built from the same shape before anything is swapped, as a record of the original sets to
    // compare with.
    const MeshData shared = buildMesh(a.getComponent<MeshRenderer>()->shape);
    // Called directly, so the test does not depend on when the component would start by itself.
    for (GameObject* o : {&a, &b, &c}) o->getComponent<UvChanger>()->initiate();
    const MeshData* own = a.getComponent<MeshRenderer>()->ownMesh();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->uvs[0], shared.uvs[2]);
    EXPECT_NE(own->uvs[0], shared.uvs[0]);
    EXPECT_EQ(b.getComponent<MeshRenderer>()->ownMesh(), nullptr) << "index 0 keeps the first set";
    EXPECT_EQ(c.getComponent<MeshRenderer>()->ownMesh(), nullptr) << "a mesh without the set keeps its own";
    EXPECT_EQ(buildMesh(a.getComponent<MeshRenderer>()->shape).uvs[0], shared.uvs[0]) << "the shared mesh is untouched";
}

TEST_F(Props, SelfDestructRemovesItsObjectWhenItsTimeIsUp) {
    // The reference turns false once its object is gone, so it can be tested after the removal,
    // where a plain reference would dangle.
    const ObjectRef o = &make(R"({"components": {"SelfDestruct": {"timeLeft": 0.5}}})");
    seconds(0.4f);
    EXPECT_TRUE(o);
    seconds(0.2f);
    EXPECT_FALSE(o);
}

} // namespace
} // namespace cf
