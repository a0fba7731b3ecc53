// Props that dent where they are hit, sound, throw debris and break loose.
#include "SmallScene.h"

#include "common/Keys.h"
#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/Rigidbody.h"
#include "support/RecordingRun.h"
#include "world/Deform.h"

#include <gtest/gtest.h>

namespace cf::test {
namespace {

// Tests call onCollisionEnter directly with hand-made contacts, so impulse and hit point are exact
// and don't depend on a simulated crash.
class Denting : public SmallScene {
protected:
    void SetUp() override {
        SmallScene::SetUp();
        write("debris.json", R"({"name": "Debris"})");
    }
    // A 1 m panel box with a dent radius of 0.5 m.
    Deform& prop(const std::string& extra = "") {
        // The 4 segments give the faces inner vertices to dent. Extra fields are pasted after the
        // last value, so they must begin with a comma.
        GameObject& o = make(R"({"name": "Prop", "components": {
            "MeshRenderer": {"mesh": {"primitive": "panelbox", "size": [1, 1, 1], "segments": 4}},
            "MeshCollider": {},
            "Deform": {"deformRadius": 0.5, "maxDeform": 0.1, "minDamage": 1, "minDamageDestruct": 1000,
                       "crashParticles": "debris.json", "pointsForFirstDestruction": 40.7)" + extra + "}}}");
        return *o.getComponent<Deform>();
    }
    // Builds a hit with a single contact and an impulse straight up, so the impulse's length is
    // the number passed in. Without by, the hit has no other object.
    static Collision contact(float impulse, const vec3& point, GameObject* by = nullptr) {
        Collision c;
        c.impulse = vec3(0, impulse, 0);
        c.contacts.push_back({point, vec3(0, 1, 0)});
        c.other = c.otherBody = by;
        return c;
    }
    // Returns a copy, so a snapshot taken before a hit is not changed by the dent.
    static std::vector<vec3> vertices(const Deform& d) { return d.filter->currentMesh().positions; }
    int debris() const {
        int n = 0;
        for (GameObject* root : engine->activeScene()->roots()) n += root->name == "Debris(Clone)";
        return n;
    }
};

TEST_F(Denting, VerticesNearTheHitMoveAgainstItsPositiveAxesOnly) {
    Deform& d = prop();
    const std::vector<vec3> before = vertices(d);
    // Positive in x and z but negative in y, so x and z should dent while y stays.
    const vec3 p(0.05f, -0.3f, 0.02f);
    d.onCollisionEnter(contact(10, p));
    const std::vector<vec3> after = vertices(d);
    int moved = 0;
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(after[k].y, before[k].y) << "the hit's y is below the centre";
        // The same 0.5 as the prop's deformRadius, measured from each vertex's place before the
        // hit.
        if (glm::length(before[k] - p) >= 0.5f) {
            EXPECT_EQ(after[k], before[k]) << "outside the radius";
            continue;
        }
        EXPECT_LT(after[k].x, before[k].x);
        EXPECT_LT(after[k].z, before[k].z);
        ++moved;
    }
    // Without this the test would pass if no vertex lay within the radius.
    EXPECT_GT(moved, 0);

    Deform& flat = prop(R"(, "onlyY": true)");
    const std::vector<vec3> untouched = vertices(flat);
    flat.onCollisionEnter(contact(10, p));
    EXPECT_EQ(vertices(flat), untouched) << "only y may move, and y points away";
}

TEST_F(Denting, AColliderWithACoarserMeshOfItsOwnDentsAlikeAndStaysCoarse) {
    GameObject& o = make(R"({"name": "Prop", "components": {
        "MeshRenderer": {"mesh": {"primitive": "panelbox", "size": [1, 1, 1], "segments": 4}},
        "MeshCollider": {"mesh": {"primitive": "panelbox", "size": [1, 1, 1], "segments": 1}},
        "Deform": {"deformRadius": 0.5, "maxDeform": 0.1, "minDamage": 1, "minDamageDestruct": 1000}}})");
    Deform& d = *o.getComponent<Deform>();
    const auto& collider = *o.getComponent<MeshColliderComponent>();
    // Six faces with four corners each; corners are not shared between faces.
    EXPECT_EQ(collider.vertices().size(), 24u) << "one quad a face, not the drawn 4 x 4";
    PhysicsScene& physics = scene().extension<PhysicsScene>();
    // Casts a ray from 3 m up and returns the height of the surface it meets, or -1 for a miss.
    auto groundUnder = [&](float x, float z) {
        const auto hit = physics.raycast(vec3(x, 3, z), vec3(0, -1, 0), 5);
        return hit ? hit->point.y : -1.0f;
    };
    EXPECT_NEAR(groundUnder(0.45f, 0.45f), 0.5f, 1e-4f);

    const vec3 corner(0.5f, 0.5f, 0.5f);
    // The point lies 0.05 inside the corner on each axis, about 0.09 m away and well within the
    // radius. All its coordinates are positive, so the corner is pulled in along x, y and z.
    d.onCollisionEnter(contact(10, vec3(0.45f, 0.45f, 0.45f)));
    // Returns the first vertex within 0.3 m of the undented corner. If there is none it returns
    // that corner, whose y of 0.5 fails the next check.
    const auto near = [&](const std::vector<vec3>& vs) {
        for (const vec3& v : vs)
            if (glm::length(v - corner) < 0.3f) return v;
        return corner;
    };
    EXPECT_LT(near(vertices(d)).y, 0.5f) << "the drawn corner dents";
    EXPECT_EQ(near(collider.vertices()), near(vertices(d))) << "the collider's corner dents the same way";
    EXPECT_EQ(collider.vertices().size(), 24u);
    EXPECT_LT(groundUnder(0.45f, 0.45f), 0.5f - 1e-3f) << "the physics shape follows its own dent";
}

TEST_F(Denting, DebrisNeedsAnImpactAbove70) {
    Deform& d = prop();
    for (int i = 0; i < 100; ++i) d.onCollisionEnter(contact(50, vec3(0.4f, 0.4f, 0)));
    EXPECT_EQ(debris(), 0);
    // An impulse of 80 is over the debris limit but far below the 1000 that would knock the prop
    // loose. At two in ten, 100 hits give about 20 pieces, so the bounds leave wide room for
    // chance.
    for (int i = 0; i < 100; ++i) d.onCollisionEnter(contact(80, vec3(0.4f, 0.4f, 0)));
    EXPECT_GT(debris(), 5) << "two chances in ten";
    EXPECT_LT(debris(), 40);
}

TEST_F(Denting, TheFirstCrashOfATruckPaysTheBonusOnceAndImpactsFollowTheMainVolume) {
    RecordingRun run(scene());
    Deform& d = prop(R"(, "mainMixer": true, "collisionSounds": ["impact_metal"])");
    GameObject& truck = scene().createObject("Truck");
    truck.tag = "Player";
    GameObject& tyres = scene().createObject("Tyres");
    // This hit comes first on purpose: it must pay nothing and also leave the bonus unspent for
    // the truck's hits that follow.
    d.onCollisionEnter(contact(10, vec3(0.4f, 0.4f, 0), &tyres));
    EXPECT_EQ(run.trickPoints, 0) << "a prop leaning on it earns nobody anything";
    engine->prefs().setFloat(keys::mainVolume, 0);
    for (int i = 0; i < 40; ++i) d.onCollisionEnter(contact(10, vec3(0.4f, 0.4f, 0), &truck));
    // The 40.7 points are cut to 40. Paying for each of the forty hits would give 1600.
    EXPECT_EQ(run.trickPoints, 40) << "cut to a whole number, once";
    EXPECT_EQ(run.trickLabel, "DESTRUCTION");
    EXPECT_EQ(engine->audio().activeOneShots(), 0) << "silent at main volume 0";
    // The same prop is silent before this change and heard after it, so the volume has to be read
    // at each hit, not kept from when the prop was made.
    engine->prefs().setFloat(keys::mainVolume, 0.3f);
    for (int i = 0; i < 40; ++i) d.onCollisionEnter(contact(10, vec3(0.4f, 0.4f, 0)));
    EXPECT_GT(engine->audio().activeOneShots(), 0);
}

TEST_F(Denting, AHardHitKnocksEvenAnUndentablePropLoose) {
    Deform& d = prop(R"(, "deformable": false)");
    const std::vector<vec3> before = vertices(d);
    // Just under minDamageDestruct, which is 1000; the next hit is over it.
    d.onCollisionEnter(contact(900, vec3(0.4f, 0.4f, 0)));
    EXPECT_FALSE(d.isDetached());
    d.onCollisionEnter(contact(1200, vec3(0.4f, 0.4f, 0)));
    EXPECT_TRUE(d.isDetached());
    EXPECT_EQ(vertices(d), before);
    // The prop's data has no Rigidbody, so one found here was added when it broke loose.
    auto* body = d.gameObject().getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    const float y = d.transform().position().y;
    seconds(0.5f);
    EXPECT_LT(d.transform().position().y, y) << "a free body falls";
}

} // namespace
} // namespace cf::test
