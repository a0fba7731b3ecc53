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

// Outside, the truck is heard through its exterior clips; in the cab every engine sound comes
// through the cab, the controller's own loop too, and lifting off burbles there as well.
TEST_F(EngineSoundTest, TheInteriorSetReplacesEveryEngineSoundTheCabHears) {
    auto clipOf = [](AudioSourceComponent& s) { return s.source()->clip() ? s.source()->clip()->name() : ""; };
    AudioSourceComponent& loop = *truck.engineSound;
    struct Case { bool interior; const char *loop, *on, *off; };
    for (const Case& c : {Case{false, "engine_exterior", "engine_front_on", "engine_front_off"},
                          Case{true, "engine_interior", "engine_interior", "engine_interior_off"}}) {
        SCOPED_TRACE(c.interior ? "interior" : "exterior");
        layers.interiorCamera = c.interior;
        layers.initializeAudioSources();
        EXPECT_EQ(clipOf(loop), c.loop);
        EXPECT_TRUE(loop.source()->isPlaying());
        EXPECT_EQ(clipOf(frontOn()), c.on);
        EXPECT_EQ(clipOf(frontOff()), c.off);
    }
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

// A stall or an empty tank: the loop and every layer die away over half a second, the pitch
// falling fastest at first, and then stop playing.
TEST(EngineWindDown, AStoppedEngineDiesAwayThenFallsSilent) {
    const struct {
        const char* what;
        std::function<void(MonsterTruckController&)> stop;
    } causes[] = {
        {"stalled", [](MonsterTruckController& t) { t.TurnOnOff(false); }},
        {"out of fuel", [](MonsterTruckController& t) {
             t.considerFuel = true;
             t.fuelAmount = 1e-4f;
         }},
    };
    // s after the stop (a 0.02 s frame each step), and the shares of volume and pitch left.
    const struct {
        float after, volume, pitch;
    } curve[] = {{0.1f, 0.8f, 0.784f}, {0.24f, 0.52f, 0.5622f}, {0.4f, 0.2f, 0.424f}};
    for (const auto& c : causes) {
        SCOPED_TRACE(c.what);
        TruckTestScene world;
        MonsterTruckController& truck = world.spawn();
        GameObject& sound = *truck.mySound.get();
        std::vector<AudioSourceComponent*> sources{truck.engineSound};
        for (const char* layer : {"FrontOn", "FrontOff", "RearOn", "RearOff"})
            sources.push_back(sound.find(layer)->getComponent<AudioSourceComponent>());
        driverOf(truck).onGas(true);
        world.seconds(1);
        std::vector<std::pair<float, float>> atStop;
        for (const AudioSourceComponent* s : sources) atStop.emplace_back(s->volume, s->pitch);
        c.stop(truck);
        world.step(); // the step in which the engine stops; the frame's sound starts dying there
        ASSERT_FALSE(truck.isOn());
        float done = 0.02f;
        for (const auto& point : curve) {
            SCOPED_TRACE(point.after);
            world.seconds(point.after - done);
            done = point.after;
            for (size_t i = 0; i < sources.size(); ++i) {
                EXPECT_NEAR(sources[i]->volume, atStop[i].first * point.volume, 1e-3f);
                EXPECT_NEAR(sources[i]->pitch, atStop[i].second * point.pitch, 1e-3f);
                EXPECT_TRUE(sources[i]->source()->isPlaying());
            }
        }
        EXPECT_GT(atStop[0].first, 0.5f) << "the loop was heard before the stop";
        world.seconds(0.5f - done);
        EXPECT_FALSE(sound.activeSelf());
        for (AudioSourceComponent* s : sources) EXPECT_FALSE(s->source()->isPlaying());
    }
}

// Started again, while dying away or after, the loop and the layers all play from the top at
// the revs' pitch; nothing of the dying pitch is left.
TEST(EngineWindDown, AnEngineStartedAgainSoundsAsAtAFirstStart) {
    for (float stoppedFor : {0.2f, 1.0f}) {
        SCOPED_TRACE(stoppedFor);
        TruckTestScene world;
        MonsterTruckController& truck = world.spawn();
        const auto& layers = *truck.mySound->getComponent<SoundManager>();
        world.seconds(0.5f);
        truck.TurnOnOff(false);
        world.seconds(stoppedFor);
        truck.TurnOnOff(true);
        world.step();
        EXPECT_TRUE(truck.mySound->activeSelf());
        EXPECT_FALSE(truck.windDown.running());
        EXPECT_NEAR(truck.engineSound->pitch, truck.percentage, 1e-5f);
        EXPECT_TRUE(truck.engineSound->source()->isPlaying());
        for (const auto* group : {&layers.frontONCarAudioSource, &layers.frontOFFCarAudioSource})
            for (AudioSourceComponent* layer : *group) {
                EXPECT_TRUE(layer->source()->isPlaying());
                EXPECT_NEAR(layer->pitch, truck.engineSound->pitch, 1e-3f);
            }
    }
}

} // namespace
} // namespace cf::test
