/*
 * Checks skidding from both ends: the ring of mark sections with its mesh, and the wheel that
 * decides when to sound, smoke and lay a mark. The ring tests call AddSkidMark directly, and a
 * strip grows by handing the index returned by one call to the next as its last section. readSkid
 * is then checked on its own over a table of spins and velocities. The last test feeds hand-made
 * collisions to a real truck's wheel, whose ring must already be awake when the truck is spawned.
 */
#include "engine/components/AudioSourceComponent.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/GameObject.h"
#include "truck/Skidmarks.h"
#include "truck/TireSmoke.h"
#include "truck/WheelSkid.h"
#include "truck/TruckTestScene.h"

#include <gtest/gtest.h>

namespace cf::test {
namespace {

constexpr vec3 up{0, 1, 0};

// A scene with a skid-mark ring and a truck whose wheels find it.
struct SkidScene {
    SkidScene() : marks(world.scene().createObject("SKIDMARKS").addComponent<Skidmarks>()) {
        world.scene().awakenComponent(marks);
    }
    // Sections 0.3 m apart along +x, one strip: the quads between them are drawn.
    int strip(int sections, int last = -1) {
        // The position comes from nextIndex(), so section 4 lies at x = 1.2 m. The 0.3 m spacing
        // matters: the tests below show that 0.2 m adds nothing and 1.0 m breaks the strip.
        for (int i = 0; i < sections; ++i)
            last = marks.AddSkidMark(vec3(0.3f * static_cast<float>(marks.nextIndex()), 0, 0), up, 1.0f, last);
        return last;
    }
    // Must stay declared before marks, since members are built in declaration order and marks is
    // created inside this world.
    TruckTestScene world;
    Skidmarks& marks;
};

TEST(Skidmarks, OpacityBecomesTheMarksAlphaAndNothingClearIsLaid) {
    const struct {
        float opacity;
        int index; // returned for a first section
        int alpha;
    } cases[] = {{1.5f, 0, 255}, {0.5f, 0, 127}, {0.001f, -1, 0}, {-0.1f, -1, 0}};
    // Opacity is held to 1 and scaled by 255 with the fraction dropped: 0.5 gives 127.5 and so
    // 127, while 0.001 gives 0.255 and so 0, which lays no section.
    for (const auto& c : cases) {
        SkidScene s;
        EXPECT_EQ(s.marks.AddSkidMark(vec3(1, 0, 2), up, c.opacity, -1), c.index) << c.opacity;
        // One formula covers both outcomes: index 0 leaves the ring at 1, and a refusal, -1,
        // leaves it at 0.
        EXPECT_EQ(s.marks.nextIndex(), c.index + 1) << c.opacity;
        if (c.index == 0) {
            EXPECT_EQ(s.marks.section(0).Colour.a, c.alpha) << c.opacity;
            EXPECT_EQ(s.marks.section(0).Pos, vec3(1, Skidmarks::contact_Offset, 2)) << "lifted off the ground";
        }
    }
}

TEST(Skidmarks, APointTooCloseAddsNothingAndOneTooFarStartsANewStrip) {
    SkidScene s;
    const int first = s.marks.AddSkidMark(vec3(0), up, 1.0f, -1);
    // A refused point returns the section passed in, so the caller can go on extending the same
    // strip from it.
    EXPECT_EQ(s.marks.AddSkidMark(vec3(0.2f, 0, 0), up, 1.0f, first), first);
    EXPECT_EQ(s.marks.nextIndex(), 1);

    const int second = s.marks.AddSkidMark(vec3(0.5f, 0, 0), up, 1.0f, first);
    EXPECT_EQ(s.marks.section(second).LastIndex, first);
    // Across the strip, half its width to each side, on the first section too.
    EXPECT_NEAR(glm::distance(s.marks.section(second).Posl, s.marks.section(second).Posr), 0.5f, 1e-5f);
    EXPECT_NEAR(glm::distance(s.marks.section(first).Posl, s.marks.section(first).Posr), 0.5f, 1e-5f);
    const MeshData& mesh = s.marks.marksMesh();
    // Each section owns six indices, two triangles. When the first two are equal the triangle has
    // no area and nothing is drawn, so comparing them tells whether a quad exists.
    EXPECT_NE(mesh.indices[6 * second], mesh.indices[6 * second + 1]) << "a quad joins them";

    const int far = s.marks.AddSkidMark(vec3(1.5f, 0, 0), up, 1.0f, second);
    EXPECT_EQ(s.marks.section(far).LastIndex, -1);
    EXPECT_EQ(mesh.indices[6 * far], mesh.indices[6 * far + 1]) << "no quad until the next section";
}

TEST(Skidmarks, TheRingOverwritesItsOldestSectionAndQuadInPlace) {
    SkidScene s;
    const std::size_t vertices = s.marks.marksMesh().positions.size();
    // Filling every slot brings nextIndex() round to 0 while last is MaxSkidMarks - 1, so the next
    // section must overwrite slot 0.
    const int last = s.strip(Skidmarks::MaxSkidMarks);
    EXPECT_EQ(s.marks.nextIndex(), 0);
    // Taken as a copy, because the mesh is rewritten in place by the next call and a reference
    // would show the new value.
    const vec3 oldQuad = s.marks.marksMesh().positions[2];

    EXPECT_EQ(s.marks.AddSkidMark(vec3(last * 0.3f + 0.3f, 0, 0), up, 1.0f, last), 0);
    const MeshData& mesh = s.marks.marksMesh();
    EXPECT_EQ(mesh.positions.size(), vertices) << "never resized";
    EXPECT_EQ(s.marks.section(0).LastIndex, Skidmarks::MaxSkidMarks - 1);
    EXPECT_NE(mesh.positions[2], oldQuad);
    EXPECT_EQ(mesh.positions[0], s.marks.section(last).Posl) << "quad 0 now runs from the last section";
    EXPECT_EQ(mesh.positions[2], s.marks.section(0).Posl);
}

TEST(WheelSkid, SpinningSlidingAndSideSlipsAreSkidsOfTheirSpeed) {
    const struct {
        const char* what;
        float axleSpin; // rad/s, radius 1 m
        vec3 velocity;
        bool skidding;
        float intensity;
    } cases[] = {
        {"spinning in place", 5, vec3(0), true, 0.25f},
        {"locked at 15 m/s", 0, vec3(0, 0, 15), true, 0.75f},
        {"rolling", 15, vec3(0, 0, 15), false, 0},
        {"rolling within 1 m/s of the ground", 15.8f, vec3(0, 0, -15), false, 0},
        {"sliding sideways, not turning", 0, vec3(5, 0, 0), true, 0.25f},
        {"rolling and sliding sideways at 5 m/s", 10, vec3(5, 0, 10), true, 0.25f},
        {"rolling with a side slip within 1 m/s", 10, vec3(0.8f, 0, 10), false, 0},
    };
    // With a radius of 1 m, 5 rad/s is 5 m/s of slip and gives 0.25, and 15 m/s gives 0.75, so
    // intensity is slip over 20. The 15.8 row rolls against a velocity of -15 and still counts as
    // rolling: only the sizes are compared, and they differ by 0.8.
    for (const auto& c : cases) {
        const SkidReading r = readSkid(c.axleSpin, c.velocity, vec3(0, 0, 1), vec3(1, 0, 0), 1);
        EXPECT_EQ(r.skidding, c.skidding) << c.what;
        if (c.skidding) {
            EXPECT_NEAR(r.intensity, c.intensity, 1e-5f) << c.what;
        }
    }
}

// A locked wheel sliding at 15 m/s: the skid sound at a quarter, smoke, and a mark only on
// ground without a body of its own.
TEST(WheelSkid, ASlideSoundsAndSmokesButMarksOnlyStaticGround) {
    SkidScene s;
    MonsterTruckController& truck = s.world.spawn();
    GameObject& wheelObject = truck.wheelJoints[0]->gameObject();
    WheelSkid& skid = *wheelObject.getComponent<WheelSkid>();
    ASSERT_EQ(skid.skidmarks, &s.marks);
    Rigidbody& wheel = *wheelObject.getComponent<Rigidbody>();
    GameObject& otherTruck = s.world.scene().createObject("Other truck");
    // The other truck has to come first: the ring is shared by both passes, so a mark laid on
    // static ground would already be there when the count of 0 is checked.
    for (GameObject* body : {&otherTruck, static_cast<GameObject*>(nullptr)}) {
        // Spin and speed are set afresh in each pass, so both contacts see the same locked wheel
        // sliding at 15 m/s.
        wheel.body().setAngularVelocity(vec3(0));
        wheel.setVelocity(truck.transform().forward() * 15.0f);
        Collision c;
        c.other = c.otherBody = body;
        c.contacts.push_back({wheelObject.transform().position() - vec3(0, 0.85f, 0), up});
        skid.onCollisionStay(c);
        EXPECT_FALSE(skid.skidSound->mute);
        EXPECT_NEAR(skid.skidSound->volume, 0.25f, 0.01f);
        EXPECT_TRUE(skid.smoke->smoking());
        EXPECT_EQ(s.marks.nextIndex(), body ? 0 : 1) << (body ? "on a body" : "on static ground");
    }
    skid.onCollisionExit({});
    EXPECT_TRUE(skid.skidSound->mute);
    EXPECT_FALSE(skid.smoke->smoking());

    // With particles switched off the slide still sounds, but no smoke rises.
    truck.setWheelParticles(false);
    Collision ground;
    ground.contacts.push_back({wheelObject.transform().position() - vec3(0, 0.85f, 0), up});
    skid.onCollisionStay(ground);
    EXPECT_FALSE(skid.skidSound->mute);
    EXPECT_FALSE(skid.smoke->smoking());
}

} // namespace
} // namespace cf::test
