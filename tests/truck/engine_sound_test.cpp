// The engine's sound: the controller's revs and engine loop, and the layered sound on top of
// them, on a real truck template in a headless scene.
#include "TruckTestScene.h"

#include "engine/components/AudioSourceComponent.h"
#include "engine/input/Input.h"
#include "support/Drivers.h"
#include "truck/SoundManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace cf::test {
namespace {

struct FixedDriver : Driver {
    DriverInput input;
    DriverInput drive(float) override { return input; }
};

class EngineSoundTest : public ::testing::Test {
protected:
    TruckTestScene world;
    MonsterTruckController& truck = world.spawn();
    GameObject& engineObject = *truck.gameObject().find("SOUND/Engine");
    SoundManager& layers = *engineObject.getComponent<SoundManager>();

    float revsAt(float f) const { return truck.minPitch + f * (truck.maxPitch - truck.minPitch); }
    AudioSourceComponent& frontOn() const { return *layers.frontONCarAudioSource[0]; }
    AudioSourceComponent& frontOff() const { return *layers.frontOFFCarAudioSource[0]; }
    std::vector<AudioSourceComponent*> allLayers() const {
        std::vector<AudioSourceComponent*> all;
        for (const auto* group : {&layers.frontONCarAudioSource, &layers.rearONCarAudioSource,
                                  &layers.frontOFFCarAudioSource, &layers.rearOFFCarAudioSource})
            all.insert(all.end(), group->begin(), group->end());
        return all;
    }
};

TEST_F(EngineSoundTest, RevsAndPitchFollowForwardSpeedSpinAndThrottle) {
    struct Case {
        const char* what;
        float forwardSpeed; // m/s
        float spin;         // rad/s about the vertical
        float throttle;
        float f;
    };
    const Case cases[] = {
        {"at rest", 0, 0, 0, 0},
        {"10 m/s at full throttle", 10, 0, 1, 0.6f},
        {"reversing at 20 m/s, full reverse", -20, 0, -1, 0.8f},
        {"30 m/s at full throttle: capped", 30, 0, 1, 1},
        {"spinning on the spot", 0, 5, 0, 0.2f},
    };
    FixedDriver driver;
    truck.driver = &driver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.input.throttle = c.throttle;
        world.step(); // the controller takes the throttle in its physics step
        RigidBody& chassis = truck.chassis()->body();
        chassis.setVelocity(truck.transform().rotation() * vec3(0, 0, c.forwardSpeed));
        chassis.setAngularVelocity(vec3(0, c.spin, 0));
        world.engine->frame(0); // a frame without a physics step: the speeds stay as set
        EXPECT_NEAR(truck.speed, c.forwardSpeed, 1e-3f);
        EXPECT_NEAR(truck.percentage, revsAt(c.f), 1e-3f);
        EXPECT_NEAR(truck.engineSound->pitch, revsAt(c.f), 1e-3f);
        // The layers span the truck's own range, at the engine loop's pitch.
        EXPECT_NEAR(layers.revs(), c.f, 1e-3f);
        EXPECT_NEAR(frontOn().pitch, truck.engineSound->pitch, 1e-3f);
    }
}

// Touch pedals, keys, arrows and gamepads alike: the engine is heard pulling, the loop rising
// from half volume to full in 50 frames.
TEST(EngineSoundLoad, AnyThrottleDeviceLoadsTheEngine) {
    struct Case {
        const char* what;
        std::function<void(TruckTestScene&, MonsterTruckController&)> hold;
        bool loaded;
    };
    const Case cases[] = {
        {"nothing held", [](TruckTestScene&, MonsterTruckController&) {}, false},
        {"on-screen gas pedal", [](TruckTestScene&, MonsterTruckController& t) { driverOf(t).onGas(true); }, true},
        {"on-screen brake pedal", [](TruckTestScene&, MonsterTruckController& t) { driverOf(t).onBrake(1); }, true},
        {"key W", [](TruckTestScene& w, MonsterTruckController&) { w.input().setKey(Key::W, true); }, true},
        {"keys W and S together", [](TruckTestScene& w, MonsterTruckController&) {
             w.input().setKey(Key::W, true);
             w.input().setKey(Key::S, true);
         }, true},
        {"up arrow", [](TruckTestScene& w, MonsterTruckController&) { w.input().setKey(Key::Up, true); }, true},
        {"gamepad trigger", [](TruckTestScene& w, MonsterTruckController&) {
             w.input().setGamepad(vec2(0), 0, 0, 1, false);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TruckTestScene world;
        MonsterTruckController& truck = world.spawn();
        const auto& layers = *truck.gameObject().find("SOUND/Engine")->getComponent<SoundManager>();
        ASSERT_FLOAT_EQ(truck.engineSound->volume, 0.5f);
        c.hold(world, truck);
        world.step(49);
        EXPECT_EQ(truck.underLoad(), c.loaded);
        EXPECT_EQ(layers.throttleHeard(), c.loaded);
        EXPECT_NEAR(truck.engineSound->volume, c.loaded ? 0.99f : 0.5f, 1e-4f);
        world.step();
        EXPECT_NEAR(truck.engineSound->volume, c.loaded ? 1.0f : 0.5f, 1e-5f);
    }
}

TEST_F(EngineSoundTest, LayersFadeInToTheirCeilingAndOutAtAFixedRate) {
    layers.frontONCurve = {Curve({{0, 0.2f}, {1, 0.2f}})};
    layers.frontOFFCurve = {Curve({{0, 0.15f}, {1, 0.15f}})};
    auto volumesOver = [&](int frames) {
        std::vector<std::pair<float, float>> seen;
        for (int i = 0; i < frames; ++i) {
            world.step();
            seen.emplace_back(frontOn().volume, frontOff().volume);
        }
        return seen;
    };
    auto expectVolumes = [](const std::vector<std::pair<float, float>>& seen,
                            const std::vector<std::pair<float, float>>& expected) {
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i].first, expected[i].first, 1e-5f) << "on layer, frame " << i + 1;
            EXPECT_NEAR(seen[i].second, expected[i].second, 1e-5f) << "off layer, frame " << i + 1;
        }
    };
    driverOf(truck).onGas(true);
    expectVolumes(volumesOver(5), {{0.05f, 0}, {0.1f, 0}, {0.15f, 0}, {0.2f, 0}, {0.2f, 0}});
    driverOf(truck).onGas(false);
    expectVolumes(volumesOver(5), {{0.15f, 0.05f}, {0.1f, 0.1f}, {0.05f, 0.15f}, {0, 0.15f}, {0, 0.15f}});
}

// A replay writes the recorded revs; the layers follow them, the ceiling with them, and the
// load stays as the run left it.
TEST_F(EngineSoundTest, InAReplayTheLayersFollowTheRecordedRevs) {
    layers.frontONCurve = {Curve({{0, 0}, {1, 0.3f}})};
    driverOf(truck).onGas(true);
    world.step();
    truck.replaying = true;
    driverOf(truck).onGas(false);
    truck.percentage = truck.maxPitch;
    world.step(10);
    EXPECT_TRUE(layers.throttleHeard());
    EXPECT_FLOAT_EQ(layers.revs(), 1);
    EXPECT_NEAR(frontOn().volume, 0.3f, 1e-5f);
    EXPECT_NEAR(frontOn().pitch, truck.maxPitch, 1e-5f);
    truck.percentage = revsAt(0.5f);
    world.step();
    EXPECT_NEAR(frontOn().volume, 0.15f, 1e-5f);
    EXPECT_NEAR(frontOn().pitch, revsAt(0.5f), 1e-5f);
}

TEST_F(EngineSoundTest, ASourceBeyondTheGroupsCurvesKeepsItsOwnVolumeAndPitch) {
    GameObject& extra = world.scene().createObject("Extra", &engineObject.transform());
    auto& source = extra.addComponent<AudioSourceComponent>(world.engine->audio(), [](std::string_view) { return ClipPtr{}; });
    source.setVolume(0.3f);
    source.setPitch(1.3f);
    layers.frontONCarAudioSource.push_back(&source);
    layers.frontONCurve = {Curve({{0, 0.4f}, {1, 0.4f}})};
    driverOf(truck).onGas(true);
    world.step(10);
    EXPECT_FLOAT_EQ(frontOn().volume, 0.4f); // the group itself was faded
    EXPECT_FLOAT_EQ(source.volume, 0.3f);
    EXPECT_FLOAT_EQ(source.pitch, 1.3f);
}

TEST_F(EngineSoundTest, SwitchingTheEngineOffSilencesEveryLayer) {
    world.step();
    for (AudioSourceComponent* layer : allLayers()) EXPECT_TRUE(layer->source()->isPlaying());
    truck.TurnOnOff(false);
    world.step();
    for (AudioSourceComponent* layer : allLayers()) EXPECT_FALSE(layer->source()->isPlaying());
    EXPECT_FALSE(truck.engineSound->source()->isPlaying());
    truck.TurnOnOff(true);
    world.step();
    for (AudioSourceComponent* layer : allLayers()) EXPECT_TRUE(layer->source()->isPlaying());
}

} // namespace
} // namespace cf::test
