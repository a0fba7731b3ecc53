#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <array>
#include <cstddef>
#include <vector>

namespace cf {

class MonsterTruckController;
class Slider;
struct TruckPose;

// A truck's motion in one physics step. The wheels' poses are in the truck's own axes, so
// that suspension travel and steering come back with the spin.
struct ActionReplayRecord {
    vec3 position{0}; // m, world
    quat rotation{1, 0, 0, 0};
    vec3 rotationWheelFL{0}, rotationWheelFR{0}, rotationWheelRL{0},
        rotationWheelRR{0}; // deg, each in [0, 360)
    vec3 positionWheelFL{0}, positionWheelFR{0}, positionWheelRL{0}, positionWheelRR{0}; // m
    float engineSoundInput = 0; // the controller's revs, minPitch..maxPitch
};
static_assert(sizeof(ActionReplayRecord) == 32 * sizeof(float), "a record is 32 floats");

// Records a stadium run, one record per physics step, and plays it back in a loop after the
// run. Playback is kinematic: the chassis and the wheels are posed from the records and leave
// the simulation until playback ends, when they go back to physics where the run left them.
// Each physics step poses a record; each frame between steps shows a blend of the two
// records around the playback time, so that playback runs smoothly at any frame rate and
// speed.
class ActionReplay : public Component {
  public:
    // A 3-minute run at 50 steps per second: reserved when recording starts, so that a run of
    // usual length never reallocates.
    static constexpr size_t reservedRecords = 9000;

    bool isInReplayMode = false;
    float currentReplayIndex = 0;                        // records; fractional between two
    std::vector<ActionReplayRecord> actionReplayRecords; // oldest first
    float indexChangeRate = 1; // records per physics step during playback; 0 pauses
    Transform* wheelFL = nullptr;
    Transform* wheelFR = nullptr;
    Transform* wheelRL = nullptr;
    Transform* wheelRR = nullptr;
    bool shouldRecord = false;
    MonsterTruckController* mc = nullptr;
    Ref<Slider> timeSlider;

    void configure(const Fields& f) override;
    void awake() override;
    void fixedUpdate() override;
    void update() override;

    // Poses the truck as record ⌊index⌋ has it (clamped to the recording).
    void SetTransform(float index);
    void enterReplayMode();
    void exitReplayMode();
    // The same rate again means normal speed; 0 pauses the game's time.
    void playAtSpeed(float i);
    // Jumps to fraction `t` of the recording; the next playback step goes on from there.
    void replaySlider(float t);

    // FL, FR, RL, RR.
    std::array<Transform*, 4> wheels() const { return {wheelFL, wheelFR, wheelRL, wheelRR}; }
    // Where the truck really is, also while the recording poses it: the pose playback ends on.
    vec3 truckPosition() const;
    // The truck's body had come off before playback, which shows it on the truck again.
    bool bodyLostBeforePlayback() const { return bodyHiddenAtStart_; }
    // The slider's place for the playback position: 0 for a recording of fewer than two records.
    float sliderValue() const;

  private:
    void record();
    void playBack();
    void show(const TruckPose& pose);
    void setBodiesKinematic(bool kinematic);
    // The chassis and the wheels are where their transforms are now, with no motion.
    void teleportBodies();
    void showDetachedWheels(bool shown);

    bool bodyHiddenAtStart_ = false; // the truck's body had come off when playback began
    float timeScaleBeforePlayback_ = 0.3f; // what leaving playback gives back
    // The index the last physics step posed; the slider moves only currentReplayIndex, which
    // the truck follows at the next step.
    float shownIndex_ = 0;
};

} // namespace cf
