// What contacts do to a truck: damage, smoke, the explosion, tipping over, the wheels' thump
// and damage, and pick-ups.
#include "TruckTestScene.h"

#include "engine/components/AudioSourceComponent.h"
#include "engine/core/Assets.h"
#include "support/Drivers.h"
#include "support/RecordingRun.h"
#include "truck/Wheel.h"
#include "ui/CameraManager.h"
#include "world/HillclimbProp.h"

#include <gtest/gtest.h>

namespace cf::test {
namespace {

// A contact carrying `force` N over one physics step.
Collision hit(const vec3& force) {
    Collision c;
    // Spreads the force over one step, so 150000 N becomes 150000 * 0.02 = 3000 N s. Dividing by
    // the same step gives the force back.
    c.impulse = force * Time::fixedDeltaTime;
    return c;
}

// The Wheel is looked up through its joint's object and dereferenced unchecked, so `i` must be a
// valid joint index.
Wheel& wheelOf(const MonsterTruckController& truck, size_t i) {
    return *truck.wheelJoints[i]->gameObject().getComponent<Wheel>();
}

int looseParts(const Scene& scene, const char* name) {
    int n = 0;
    // A part still hanging below the truck is a child, not a root, so only parts that have come
    // off count.
    for (GameObject* root : scene.roots()) n += root->name == name;
    return n;
}

TEST(TruckDamage, RisesWithTheSignedForceSumTimesTheMultiplierAndBlowsTheTruckApartAtTheTop) {
    struct Case {
        float multiplier;
        vec3 force; // N
        float low, high;
        bool wrecked;
    };
    // The components add up with their signs, not as a length: 50000 - 20000 + 120000 = 150000
    // must do the same damage as the first row, and 200000 - 200000 cancels to none. The third row
    // scales to 2.5 * 150000 = 375000 and stops at 1.
    const Case cases[] = {
        {1, vec3(150000, 0, 0), 0.5f, 0.55f, false},
        {1, vec3(50000, -20000, 120000), 0.5f, 0.55f, false},
        {2.5f, vec3(0, 150000, 0), 1, 1, true},
        {1, vec3(200000, -200000, 0), 0, 0, false},
    };
    for (const Case& c : cases) {
        TruckTestScene world;
        MonsterTruckController& truck = world.spawn();
        truck.shouldDamage = true;
        truck.damageMultiplier = c.multiplier;
        // No step is run, so the damage read below comes from this one contact alone.
        truck.onCollisionEnter(hit(c.force));
        EXPECT_GE(truck.damage, c.low) << c.multiplier;
        EXPECT_LE(truck.damage, c.high) << c.multiplier;
        EXPECT_EQ(truck.smoking(), c.wrecked);
        EXPECT_EQ(truck.wheelsAttached(), c.wrecked ? 0 : 4);
        if (c.wrecked) {
            EXPECT_FALSE(truck.bodyAttached());
            EXPECT_EQ(looseParts(world.scene(), "Body (loose)"), 1);
            EXPECT_EQ(looseParts(world.scene(), "Wheel (loose)"), 4);
        }
    }
}

TEST(TruckDamage, WithDamageOffContactsNeverSmokeOrStall) {
    TruckTestScene world;
    MonsterTruckController& truck = world.spawn();
    // Each contact carries 400000 N, over twice the 150000 that costs half the damage range at
    // multiplier 1, so even one getting through would show.
    for (int i = 0; i < 200; ++i) truck.onCollisionEnter(hit(vec3(400000, 0, 0)));
    EXPECT_EQ(truck.damage, 0);
    EXPECT_FALSE(truck.smoking());
    EXPECT_TRUE(truck.isOn());
    EXPECT_EQ(truck.wheelsAttached(), 4);
}

TEST(TruckDamage, AWreckedTrucksPartsFallAndSettleWithoutBlowingUp) {
    TruckTestScene world;
    MonsterTruckController& truck = world.spawn();
    truck.Explode();
    truck.Explode(); // once is all there is
    // Two calls still give four loose wheels; a second explosion that shed its parts again would
    // make eight.
    EXPECT_EQ(looseParts(world.scene(), "Wheel (loose)"), 4);
    world.seconds(30);
    for (GameObject* root : world.scene().roots())
        if (auto* body = root->getComponent<Rigidbody>()) {
            const vec3 v = body->velocity();
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << root->name;
            EXPECT_LT(glm::length(v), 100.0f) << root->name;
            EXPECT_GT(root->transform().position().y, -1.0f) << root->name << " fell through the floor";
        }
}

TEST(TruckDamage, AContactWithTheNoseBeyond80DegreesFromLevelTipsTheTruckOver) {
    // Pitch runs round the circle, so 275 is 85 degrees the other way and 280 is 80. Exactly 80
    // must not tip the truck: the limit itself still counts as upright.
    for (const auto& [pitch, tipped] : {std::pair{85.0f, true}, {275.0f, true}, {80.0f, false}, {280.0f, false}, {30.0f, false}}) {
        TruckTestScene world;
        MonsterTruckController& truck = world.spawn();
        RecordingRun run(world.scene());
        truck.transform().setRotation(fromEuler(vec3(pitch, 20, 0)));
        // A contact without force shows that the pose decides, not the strength of the hit.
        truck.onCollisionEnter(hit(vec3(0)));
        EXPECT_EQ(!run.events.empty() && run.events.back() == TruckEvent::TippedOver, tipped) << pitch;
    }
}

TEST(WheelContact, AHardLandingThumpsAndShakesTheCameraByItsForce) {
    TruckTestScene world;
    MonsterTruckController& truck = world.spawn();
    Wheel& wheel = wheelOf(truck, 0);
    auto& cams = *truck.gameObject().find("CAMERAS")->getComponent<CameraManager>();
    cams.camNoise = 0.1f;
    wheel.onCollisionEnter(hit(vec3(0, 1200, 0)));
    EXPECT_FLOAT_EQ(wheel.wheelHitAudio->volume, 0.8f);
    EXPECT_FLOAT_EQ(wheel.wheelHitAudio->pitch, 1.08f);
    // Run by hand so that exactly one step of easing happens, which takes 0.01 off the noise.
    cams.fixedUpdate();
    EXPECT_NEAR(cams.camNoise, 0.99f, 1e-5f) << "shaken to 1, then one step of easing";

    // Harder than the thump scale: the last thump's loudness; no damage below 5000 N.
    wheel.shouldDamage = true;
    wheel.onCollisionEnter(hit(vec3(0, 3000, 0)));
    EXPECT_FLOAT_EQ(wheel.wheelHitAudio->volume, 0.8f);
    EXPECT_FALSE(wheel.isDetached);
    cams.camNoise = 0.5f;
    cams.fixedUpdate();
    EXPECT_NEAR(cams.camNoise, 0.49f, 1e-5f) << "a landing weaker than the shake leaves it";
}

TEST(WheelContact, AWheelComesOffOnceAndLeavesTheTruckOnItsHub) {
    TruckTestScene world;
    MonsterTruckController& truck = world.spawn();
    Wheel& wheel = wheelOf(truck, 2);
    wheel.detachWheel();
    wheel.detachWheel();
    EXPECT_TRUE(wheel.isDetached);
    EXPECT_EQ(looseParts(world.scene(), "Wheel (loose)"), 1);
    EXPECT_EQ(truck.wheelsAttached(), 3);
    // The joint stays in wheelJoints after its wheel has gone, so it can still be asked; its motor
    // must be off.
    EXPECT_FALSE(truck.wheelJoints[2]->useMotor());
}

TEST(PickUps, AFuelCanRefillsAndMoneyCountsOnceEach) {
    TruckTestScene world;
    MonsterTruckController& truck = world.spawn();
    truck.fuelAmount = 40;
    Assets& assets = world.engine->assets();
    GameObject& can = world.scene().instantiate(assets.prefab("templates/props/refuel.json"), vec3(0, 0, 12), quat(1, 0, 0, 0));
    GameObject& money = world.scene().instantiate(assets.prefab("templates/props/credit.json"), vec3(0, 0, 22), quat(1, 0, 0, 0));
    driverOf(truck).gasSensitivity = 100;
    driverOf(truck).onGas(true);
    // Long enough to pass the money at z = 22, which takes about 5.5 m/s on average from a
    // standstill.
    world.seconds(4);
    EXPECT_EQ(truck.fuelAmount, 100);
    EXPECT_EQ(truck.collectedCredits, 100);
    EXPECT_TRUE(can.getComponent<HillclimbProp>()->end);
    EXPECT_TRUE(money.getComponent<HillclimbProp>()->end);
    // Back through where they stood: nothing is taken twice.
    truck.fuelAmount = 40;
    driverOf(truck).onGas(false);
    truck.transform().setPosition(vec3(0, 1.5f, 0));
    driverOf(truck).onGas(true);
    world.seconds(4);
    // An exact 40 also means that driving burns no fuel in this set-up.
    EXPECT_EQ(truck.fuelAmount, 40);
    EXPECT_EQ(truck.collectedCredits, 100);
}

} // namespace
} // namespace cf::test
