// The action replay: recording a driven truck, looping playback, play speeds, the slider,
// detached wheels, and handing the truck back to physics.
#include "truck/TruckTestScene.h"

#include "engine/components/MeshRenderer.h"
#include "engine/ui/Controls.h"
#include "truck/Wheel.h"
#include "ui/ActionReplay.h"

#include <gtest/gtest.h>

namespace cf::test {
namespace {

// A truck that drove off with the gas held for `steps` physics steps, recording all the way.
struct RecordedRun {
    // The gas goes down before the first step and comes up after the last, so each record is taken
    // under throttle. `slider` is already initialised when this body runs.
    explicit RecordedRun(int steps = 60)
        : truck(world.spawn()), replay(*truck.gameObject().getComponent<ActionReplay>()) {
        replay.shouldRecord = true;
        replay.timeSlider = &slider.addComponent<Slider>();
        driverOf(truck).onGas(true);
        world.step(steps);
        driverOf(truck).onGas(false);
    }
    vec3 position() const { return truck.transform().position(); }
    vec3 recorded(size_t i) const { return replay.actionReplayRecords[i].position; }
    float timeScale() const { return world.engine->time().timeScale; }
    Rigidbody& chassis() const { return *truck.chassis(); }
    Wheel& wheel(size_t i) const { return *replay.wheels()[i]->gameObject().getComponent<Wheel>(); }
    MeshRenderer& wheelLook(size_t i) const {
        return *replay.wheels()[i]->gameObject().find("Wheel")->getComponent<MeshRenderer>();
    }

    // Declaration order matters: `truck` and `replay` refer to objects inside `world`, and
    // `slider` is created in its scene, so `world` has to be built first.
    TruckTestScene world;
    MonsterTruckController& truck;
    ActionReplay& replay;
    GameObject& slider = world.scene().createObject("Slider");
};

TEST(ActionReplay, RecordsOneRecordPerStepOnlyWhileAllowed) {
    RecordedRun run(50);
    ASSERT_EQ(run.replay.actionReplayRecords.size(), 50u);
    EXPECT_GE(run.replay.actionReplayRecords.capacity(), ActionReplay::reservedRecords);
    EXPECT_GT(glm::length(run.recorded(49) - run.recorded(0)), 1.0f) << "the truck drove";
    for (const ActionReplayRecord& r : run.replay.actionReplayRecords) {
        for (const vec3& angles :
             {r.rotationWheelFL, r.rotationWheelFR, r.rotationWheelRL, r.rotationWheelRR}) {
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_GE(angles[axis], 0);
                EXPECT_LT(angles[axis], 360);
            }
        }
    }
    EXPECT_GT(run.replay.actionReplayRecords.back().engineSoundInput, run.truck.minPitch)
        << "the engine revved";
    run.replay.shouldRecord = false;
    run.world.step(10);
    EXPECT_EQ(run.replay.actionReplayRecords.size(), 50u);
}

TEST(ActionReplay, PlaysKinematicallyFromTheFirstRecordAndWrapsWithTheSlider) {
    RecordedRun run;
    const size_t n = run.replay.actionReplayRecords.size();
    const vec3 spinAtStart = run.replay.actionReplayRecords[0].rotationWheelRL;
    // A slow time scale is set beforehand, so that the 1 expected after entering shows that
    // playback resets it.
    run.world.engine->time().timeScale = 0.3f;
    run.replay.enterReplayMode();
    EXPECT_EQ(run.timeScale(), 1);
    EXPECT_TRUE(run.chassis().isKinematic());
    EXPECT_TRUE(run.truck.replaying);
    EXPECT_EQ(run.position(), run.recorded(0));

    // At normal speed one step moves playback by one record, so ten steps reach record 10. The
    // slider shows the index over the last index: with 60 records that is 10 / 59, about 0.17.
    run.world.step(10);
    EXPECT_FLOAT_EQ(run.replay.currentReplayIndex, 10);
    EXPECT_NEAR(glm::distance(run.position(), run.recorded(10)), 0, 1e-4f);
    EXPECT_FLOAT_EQ(run.slider.getComponent<Slider>()->value, 10.0f / static_cast<float>(n - 1));
    EXPECT_NE(run.replay.actionReplayRecords[10].rotationWheelRL, spinAtStart) << "the wheels turn";
    EXPECT_EQ(run.truck.percentage, run.replay.actionReplayRecords[10].engineSoundInput)
        << "the engine sound follows";
    const ActionReplayRecord& tenth = run.replay.actionReplayRecords[10];
    const Transform& rearLeft = *run.replay.wheels()[2];
    // Wheel positions are recorded in the truck's own frame, so the world position is the record's
    // position plus the offset turned by the record's rotation.
    EXPECT_NEAR(
        glm::distance(rearLeft.position(), tenth.position + tenth.rotation * tenth.positionWheelRL),
        0, 1e-3f);
    EXPECT_NEAR(glm::dot(rearLeft.rotation(), tenth.rotation * fromEuler(tenth.rotationWheelRL)), 1,
                1e-5f);

    // Playback is put on the last record, index 59. One more step would give 60, which has no
    // record, so the index returns to exactly 0 and the slider with it.
    run.replay.SetTransform(static_cast<float>(n - 1));
    run.world.step();
    EXPECT_EQ(run.replay.currentReplayIndex, 0) << "past the last record playback starts again";
    EXPECT_EQ(run.slider.getComponent<Slider>()->value, 0);
    EXPECT_NEAR(glm::distance(run.position(), run.recorded(0)), 0, 1e-4f);
    EXPECT_EQ(run.replay.actionReplayRecords.size(), n) << "nothing is recorded during playback";
}

TEST(ActionReplay, APlaySpeedPressedTwiceGoesBackToNormal) {
    struct Case {
        float first, second;
        float rateAfterFirst, scaleAfterFirst, rateAfterSecond;
    };
    // Pressing the speed already in force returns the rate to 1, while another speed takes over
    // directly: 2 then 0.5 gives 0.5. Of these speeds only 0 stops the time scale, and either way
    // out of the pause, 0 again or 2, brings it back to 1.
    const Case cases[] = {
        {0, 0, 0, 0, 1},
        {0.5f, 0.5f, 0.5f, 1, 1},
        {2, 0.5f, 2, 1, 0.5f},
        {0, 2, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        RecordedRun run(5);
        run.replay.enterReplayMode();
        run.replay.playAtSpeed(c.first);
        EXPECT_EQ(run.replay.indexChangeRate, c.rateAfterFirst);
        EXPECT_EQ(run.timeScale(), c.scaleAfterFirst);
        run.replay.playAtSpeed(c.second);
        EXPECT_EQ(run.replay.indexChangeRate, c.rateAfterSecond);
        EXPECT_EQ(run.timeScale(), 1);
    }
}

TEST(ActionReplay, TheSliderMovedWhilePausedMovesTheTruckOnTheFirstStepAfterResuming) {
    // 41 records make 40 intervals, so the middle of the slider falls on a whole index: 0.5 * 40 =
    // 20.
    RecordedRun run(41);
    run.replay.enterReplayMode();
    run.replay.playAtSpeed(0);
    run.replay.replaySlider(0.5f);
    EXPECT_EQ(run.replay.currentReplayIndex, 20);
    // The index is already 20, but at time scale 0 these five steps do not run, so the truck still
    // stands at record 0.
    run.world.step(5);
    EXPECT_EQ(run.position(), run.recorded(0)) << "paused: no step runs";

    // The second press of 0 resumes at rate 1, and the first step counts on from the slider's
    // place: 20 + 1 = 21.
    run.replay.playAtSpeed(0);
    run.world.step();
    EXPECT_EQ(run.replay.currentReplayIndex, 21);
    EXPECT_NEAR(glm::distance(run.position(), run.recorded(21)), 0, 1e-4f);
}

TEST(ActionReplay, HalfSpeedAdvancesHalfARecordPerStep) {
    RecordedRun run;
    run.replay.enterReplayMode();
    run.replay.playAtSpeed(0.5f);
    run.world.step(3);
    EXPECT_FLOAT_EQ(run.replay.currentReplayIndex, 1.5f);
    EXPECT_NEAR(glm::distance(run.position(), glm::mix(run.recorded(1), run.recorded(2), 0.5f)), 0, 1e-4f);
}

// Frames between physics steps show the truck, its wheels and its revs where playback has got
// to by then: between the two records around that point, at every speed.
TEST(ActionReplay, BetweenStepsTheTruckIsShownBetweenTheRecordsAroundThePlaybackTime) {
    // 150 records leave room for the fastest case: at rate 2 forty steps reach 80 and the half
    // step 81, so record `from + 1`, 82, exists and playback has not wrapped.
    for (float rate : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(rate);
        RecordedRun run(150);
        run.replay.enterReplayMode();
        run.replay.playAtSpeed(rate);
        run.world.step(40);
        // Half a step of frame time carries the shown place half a rate beyond the index: 40.5 at
        // rate 1, 20.25 at rate 0.5 and 81 at rate 2. The index itself must not move.
        const float at = run.replay.currentReplayIndex + rate * 0.5f;
        run.world.engine->frame(Time::fixedDeltaTime / 2); // half a step: no physics step runs
        ASSERT_EQ(run.replay.currentReplayIndex, 40 * rate);

        const auto from = static_cast<size_t>(at);
        const float f = at - static_cast<float>(from);
        const ActionReplayRecord &a = run.replay.actionReplayRecords[from], &b = run.replay.actionReplayRecords[from + 1];
        ASSERT_GT(glm::distance(a.position, b.position), 0.01f) << "the truck moves between the records";
        EXPECT_NEAR(glm::distance(run.position(), glm::mix(a.position, b.position, f)), 0, 1e-4f);
        // The two parts add up to the whole distance only if the truck lies on the straight line
        // between the records.
        EXPECT_NEAR(glm::distance(a.position, run.position()) + glm::distance(run.position(), b.position),
                    glm::distance(a.position, b.position), 1e-4f);
        EXPECT_NEAR(glm::dot(run.truck.transform().rotation(), glm::slerp(a.rotation, b.rotation, f)), 1, 1e-5f);
        const Transform& rearLeft = *run.replay.wheels()[2];
        // Wheel angles are recorded relative to the truck, so the truck's rotation is taken out
        // before comparing.
        const quat wheelTurn = glm::inverse(run.truck.transform().rotation()) * rearLeft.rotation();
        // q and -q describe the same rotation, so the sign of the dot product is dropped.
        EXPECT_NEAR(std::abs(glm::dot(wheelTurn, glm::slerp(fromEuler(a.rotationWheelRL), fromEuler(b.rotationWheelRL), f))),
                    1, 1e-4f);
        EXPECT_NEAR(run.truck.percentage, glm::mix(a.engineSoundInput, b.engineSoundInput, f), 1e-5f);
    }
}

TEST(ActionReplay, APausedReplayStaysStillFrameAfterFrame) {
    RecordedRun run;
    run.replay.enterReplayMode();
    run.world.step(10);
    run.world.engine->frame(Time::fixedDeltaTime * 0.7f); // paused in the middle of a step
    run.replay.playAtSpeed(0);
    auto pose = [&run] {
        std::vector<vec3> at{run.position()};
        for (Transform* wheel : run.replay.wheels()) at.push_back(wheel->position());
        return std::pair(at, run.truck.transform().rotation());
    };
    const auto still = pose();
    for (float frame : {1 / 60.0f, 1 / 144.0f, 1 / 30.0f, 0.25f}) {
        run.world.engine->frame(frame);
        EXPECT_EQ(pose(), still) << frame;
    }
}

TEST(ActionReplay, ARecordingTooShortForTheSliderKeepsItAtTheStart) {
    // The slider spans records - 1 intervals, which is 0 for a single record. There is no fraction
    // to compute, so the value has to stay 0 even after a move to 0.7.
    for (int records : {0, 1}) {
        SCOPED_TRACE(records);
        RecordedRun run(records);
        run.replay.enterReplayMode();
        EXPECT_EQ(run.replay.isInReplayMode, records > 0) << "nothing recorded, nothing to play";
        run.replay.replaySlider(0.7f);
        run.world.step(3);
        EXPECT_EQ(run.replay.sliderValue(), 0);
        EXPECT_EQ(run.slider.getComponent<Slider>()->value, 0);
    }
}

TEST(ActionReplay, ADetachedWheelShowsDuringPlaybackOnlyAndTakesNoHarmFromIt) {
    RecordedRun run;
    run.wheel(1).detachWheel();
    ASSERT_FALSE(run.wheelLook(1).enabled());
    run.replay.enterReplayMode();
    EXPECT_TRUE(run.wheelLook(1).enabled());
    EXPECT_TRUE(run.wheelLook(0).enabled());

    // Damage is switched on first, so that the zero reading below comes from playback and not from
    // damage being off.
    run.truck.setDamage(true);
    Collision blow;
    blow.impulse = vec3(1e6f, 1e6f, 1e6f) * Time::fixedDeltaTime;
    run.truck.onCollisionEnter(blow);
    run.wheel(2).onCollisionEnter(blow);
    EXPECT_EQ(run.truck.damage, 0);
    EXPECT_FALSE(run.wheel(2).isDetached);

    run.replay.exitReplayMode();
    EXPECT_FALSE(run.wheelLook(1).enabled());
    EXPECT_TRUE(run.wheelLook(0).enabled());
}

TEST(ActionReplay, LeavingPlaybackHandsTheTruckBackToPhysicsAtRestWhereTheRunLeftIt) {
    RecordedRun run;
    // The place where the run ended is read before playback, because recording resumes afterwards
    // and the last record would then be another one.
    const vec3 left = run.recorded(run.replay.actionReplayRecords.size() - 1);
    run.world.engine->time().timeScale = 0.3f; // the end of the run's slow motion
    run.replay.enterReplayMode();
    // Seventeen steps leave playback in the middle of the recording, so standing at `left`
    // afterwards cannot be mistaken for staying where playback stopped.
    run.world.step(17);
    run.replay.exitReplayMode();
    EXPECT_EQ(run.timeScale(), 0.3f) << "back to the slow motion playback began in";
    EXPECT_FALSE(run.truck.replaying);
    // The wheels have bodies of their own beside the chassis, so each has to leave kinematic mode
    // and start without any velocity.
    for (Transform* wheel : run.replay.wheels()) {
        auto* body = wheel->gameObject().getComponent<Rigidbody>();
        EXPECT_FALSE(body->isKinematic());
        EXPECT_EQ(body->velocity(), vec3(0));
    }
    EXPECT_FALSE(run.chassis().isKinematic());
    EXPECT_NEAR(glm::distance(run.position(), left), 0, 1e-4f);

    run.world.seconds(1);
    EXPECT_LT(glm::length(run.chassis().velocity()), 3.0f) << "it settles, it does not jump";
    EXPECT_LT(glm::distance(run.position(), left), 1.0f);
    // shouldRecord is still true, so the steps after playback append to the 60 records already
    // there.
    EXPECT_GT(run.replay.actionReplayRecords.size(), 60u) << "recording goes on";
}

} // namespace
} // namespace cf::test
