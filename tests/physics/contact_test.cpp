/*
 * Checks the contact reports that the world lists after a step: begin, stay and end for solid
 * pairs, enter, stay and exit for triggers, plus impulses and points. Tests step the world, look
 * up the pair they care about with find, and in the longer ones collect its events in order. The
 * pair is looked up anew after a step, because its report goes away once the contact is over.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestScene.h"

using namespace cf;
using cf::test::PhysicsScene;

namespace {

// Matches the pair in either order, so callers need not know which collider leads; null means the
// world lists no report for the pair.
const ContactReport* find(const PhysicsWorld& world, const Collider& a, const Collider& b) {
    for (const ContactReport& r : world.contacts()) {
        if ((r.collider == &a && r.otherCollider == &b) || (r.collider == &b && r.otherCollider == &a)) {
            return &r;
        }
    }
    return nullptr;
}

} // namespace

TEST(Contacts, DroppedSphereBeginsStaysAndEnds) {
    PhysicsScene scene;
    RigidBody& ball = scene.sphere({0, 1.5f, 0}, 0.5f, 60);
    Collider& shape = *ball.colliders()[0];
    std::vector<ContactEvent> events;
    glm::vec3 landing{0};
    int stepsTouching = 0;
    for (int i = 0; i < 100; ++i) {
        scene.world.step();
        const ContactReport* r = find(scene.world, shape, scene.ground);
        if (r == nullptr) continue;
        events.push_back(r->event);
        // The ground was created first, so it leads the pair and takes the impulse.
        ASSERT_EQ(r->collider, &scene.ground);
        EXPECT_EQ(r->body, nullptr);
        EXPECT_EQ(r->otherBody, &ball);
        ASSERT_FALSE(r->points.empty());
        EXPECT_NEAR(r->points[0].normal.y, -1, 1e-3f);
        EXPECT_NEAR(r->points[0].position.y, 0, 0.02f);
        // Sums the first three touching steps, because the impact can spread over more than one;
        // the sign flips to give the push on the ball. That is 266 from the impact plus 3 · 11.8
        // of weight ≈ 301 N·s.
        if (stepsTouching++ < 3) landing -= r->impulse;
    }
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), ContactEvent::Begin);
    EXPECT_TRUE(std::all_of(events.begin() + 1, events.end(),
                            [](ContactEvent e) { return e == ContactEvent::Stay; }));
    // m·v = 60 kg · 4.43 m/s at impact, plus the weight over the steps summed.
    EXPECT_GT(landing.y, 250);
    EXPECT_LT(landing.y, 320);
    EXPECT_LT(std::abs(landing.x) + std::abs(landing.z), 1);
    // Resting: the impulse per step carries the weight.
    const ContactReport* resting = find(scene.world, shape, scene.ground);
    ASSERT_NE(resting, nullptr);
    EXPECT_NEAR(-resting->impulse.y, 60 * 9.81f * 0.02f, 0.5f);

    ball.setPose({0, 5, 0}, ball.rotation());
    // The parting step still carries one report, with no impulse; the step after it has none.
    scene.world.step();
    const ContactReport* ended = find(scene.world, shape, scene.ground);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->event, ContactEvent::End);
    EXPECT_EQ(ended->impulse, glm::vec3(0));
    scene.world.step();
    EXPECT_EQ(find(scene.world, shape, scene.ground), nullptr);
}

TEST(Contacts, TriggersReportOverlapWithoutPushing) {
    PhysicsScene scene;
    // The zone fills y from 2.5 to 3.5, so the ball enters, stays and leaves well before it lands.
    auto& zone = scene.add<BoxCollider>(glm::vec3(2, 0.5f, 2),
                                        ColliderSettings{.position = {0, 3, 0}, .trigger = true});
    RigidBody& ball = scene.sphere({0, 6, 0}, 0.25f, 1);
    std::vector<ContactEvent> events;
    for (int i = 0; i < 80; ++i) {
        scene.world.step();
        if (const ContactReport* r = find(scene.world, zone, *ball.colliders()[0])) {
            events.push_back(r->event);
            EXPECT_EQ(r->impulse, glm::vec3(0));
        }
    }
    // Three events are the least that leave a TriggerStay between the first and the last for the
    // check below.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), ContactEvent::TriggerEnter);
    EXPECT_EQ(events.back(), ContactEvent::TriggerExit);
    EXPECT_TRUE(std::all_of(events.begin() + 1, events.end() - 1,
                            [](ContactEvent e) { return e == ContactEvent::TriggerStay; }));
    EXPECT_NEAR(ball.position().y, 0.25f, 0.02f); // fell straight through to the ground
}

TEST(Contacts, TriggerRidingABodyFindsStaticColliders) {
    PhysicsScene scene;
    auto& wall = scene.add<BoxCollider>(glm::vec3(0.5f, 2, 2), ColliderSettings{.position = {5, 2, 0}});
    RigidBody& car = scene.box({0, 2, 0}, glm::vec3(0.5f), 10);
    car.setUseGravity(false);
    auto& sensor = scene.add<SphereCollider>(
        1.0f, ColliderSettings{.body = &car, .position = {1, 0, 0}, .trigger = true});
    // The sensor's front is at x = 2 and the wall's face at 4.5: 2.5 m at 4 m/s takes about 0.63 s
    // of the 1.2 s allowed.
    car.setVelocity({4, 0, 0});
    bool entered = false;
    for (int i = 0; i < 60 && !entered; ++i) {
        scene.world.step();
        const ContactReport* r = find(scene.world, sensor, wall);
        entered = r != nullptr && r->event == ContactEvent::TriggerEnter;
    }
    EXPECT_TRUE(entered);
    // Its own body never shows up as an overlap.
    EXPECT_EQ(find(scene.world, sensor, *car.colliders()[0]), nullptr);
}

TEST(Contacts, CompoundBodyReportsTheTouchingCollider) {
    PhysicsScene scene;
    RigidBody& body = scene.body({.mass = 5, .position = {0, 0.5f, 0}});
    auto& foot = scene.add<BoxCollider>(glm::vec3(0.5f), ColliderSettings{.body = &body});
    // Its lowest point is at 1.5 - 0.3 = 1.2 m, clear of the ground, so a report for it would name
    // the wrong part.
    auto& head = scene.add<SphereCollider>(0.3f, ColliderSettings{.body = &body, .position = {0, 1, 0}});
    scene.run(0.5f);
    EXPECT_NE(find(scene.world, foot, scene.ground), nullptr);
    EXPECT_EQ(find(scene.world, head, scene.ground), nullptr);
}

TEST(Contacts, DestroyedColliderLeavesNoDanglingPair) {
    PhysicsScene scene;
    // Held outside the scene's lists so that the test can destroy body and collider between two
    // steps.
    auto ball = std::make_unique<RigidBody>(scene.world, RigidBodySettings{.position = {0, 0.5f, 0}});
    auto shape = std::make_unique<SphereCollider>(scene.world, 0.5f, ColliderSettings{.body = ball.get()});
    scene.run(0.2f);
    ASSERT_NE(find(scene.world, *shape, scene.ground), nullptr);
    shape.reset();
    ball.reset();
    scene.world.step();
    EXPECT_TRUE(scene.world.contacts().empty());
}
