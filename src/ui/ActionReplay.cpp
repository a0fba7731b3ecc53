#include "ui/ActionReplay.h"

#include "engine/components/AudioSourceComponent.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Controls.h"
#include "truck/MonsterTruckController.h"
#include "truck/TrickDetector.h"
#include "truck/TruckManager.h"
#include "truck/TruckRecovery.h"
#include "truck/Wheel.h"

#include <algorithm>

namespace cf {

// A record's pose with the wheels' rotations as quaternions, so that two poses blend.
struct TruckPose {
    vec3 position{0};
    quat rotation{1, 0, 0, 0};
    std::array<vec3, 4> wheelPositions{};  // m, in the truck's axes
    std::array<quat, 4> wheelRotations{};  // in the truck's axes
    float revs = 0;
};

namespace {

using WheelField = vec3 ActionReplayRecord::*;
constexpr std::array<WheelField, 4> wheelRotations{
    &ActionReplayRecord::rotationWheelFL, &ActionReplayRecord::rotationWheelFR,
    &ActionReplayRecord::rotationWheelRL, &ActionReplayRecord::rotationWheelRR};
constexpr std::array<WheelField, 4> wheelPositions{
    &ActionReplayRecord::positionWheelFL, &ActionReplayRecord::positionWheelFR,
    &ActionReplayRecord::positionWheelRL, &ActionReplayRecord::positionWheelRR};

constexpr float crowdVolumeInReplay = 0.4f;

Transform* transformOf(GameObject* o) {
    return o ? &o->transform() : nullptr;
}

TruckPose poseOf(const ActionReplayRecord& r) {
    TruckPose p{.position = r.position, .rotation = r.rotation, .revs = r.engineSoundInput};
    for (size_t i = 0; i < wheelPositions.size(); ++i) {
        p.wheelPositions[i] = r.*wheelPositions[i];
        p.wheelRotations[i] = fromEuler(r.*wheelRotations[i]);
    }
    return p;
}

// `f` (0..1) of the way from `a` to `b`.
TruckPose blend(const TruckPose& a, const TruckPose& b, float f) {
    TruckPose p{.position = glm::mix(a.position, b.position, f),
                .rotation = glm::slerp(a.rotation, b.rotation, f),
                .revs = glm::mix(a.revs, b.revs, f)};
    for (size_t i = 0; i < p.wheelPositions.size(); ++i) {
        p.wheelPositions[i] = glm::mix(a.wheelPositions[i], b.wheelPositions[i], f);
        p.wheelRotations[i] = glm::slerp(a.wheelRotations[i], b.wheelRotations[i], f);
    }
    return p;
}

// The chassis's body and the wheels', those that have one.
template <class F> void forEachBody(Transform& truck, const std::array<Transform*, 4>& wheels, F&& f) {
    auto visit = [&f](Transform* t) {
        if (auto* rb = t ? t->gameObject().getComponent<Rigidbody>() : nullptr) f(*t, *rb);
    };
    visit(&truck);
    for (Transform* wheel : wheels) visit(wheel);
}

} // namespace

void ActionReplay::configure(const Fields& f) {
    wheelFL = transformOf(f.object("wheelFL"));
    wheelFR = transformOf(f.object("wheelFR"));
    wheelRL = transformOf(f.object("wheelRL"));
    wheelRR = transformOf(f.object("wheelRR"));
    indexChangeRate = f.getFloat("indexChangeRate", indexChangeRate);
}

void ActionReplay::awake() {
    mc = gameObject().getComponent<MonsterTruckController>();
}

void ActionReplay::fixedUpdate() {
    if (!shouldRecord) return;
    if (isInReplayMode)
        playBack();
    else
        record();
}

// Only the looks move between steps: the bodies stay where the last step posed them, and the
// next step poses its record exactly. A paused playback is left as it was last shown.
void ActionReplay::update() {
    if (!shouldRecord || !isInReplayMode || indexChangeRate == 0 || actionReplayRecords.empty()) return;
    const size_t last = actionReplayRecords.size() - 1;
    const float at = std::clamp(shownIndex_ + indexChangeRate * engine().time().fixedStepFraction, 0.0f,
                                static_cast<float>(last));
    const size_t from = static_cast<size_t>(at);
    const size_t to = std::min(from + 1, last);
    show(blend(poseOf(actionReplayRecords[from]), poseOf(actionReplayRecords[to]), at - static_cast<float>(from)));
}

void ActionReplay::record() {
    if (actionReplayRecords.capacity() == 0) actionReplayRecords.reserve(reservedRecords);
    const Transform& truck = transform();
    ActionReplayRecord r;
    r.position = truck.position();
    r.rotation = truck.rotation();
    const quat toTruck = glm::inverse(r.rotation);
    const auto w = wheels();
    for (size_t i = 0; i < w.size(); ++i) {
        if (!w[i]) continue;
        r.*wheelPositions[i] = toTruck * (w[i]->position() - r.position);
        r.*wheelRotations[i] = toEuler(toTruck * w[i]->rotation());
    }
    if (mc) r.engineSoundInput = mc->percentage;
    actionReplayRecords.push_back(r);
}

void ActionReplay::playBack() {
    const float next = currentReplayIndex + indexChangeRate;
    SetTransform(next >= 0 && next < static_cast<float>(actionReplayRecords.size()) ? next : 0);
    // Without notifying: the slider's own change would only set the same place again.
    if (Slider* slider = timeSlider.get()) slider->setValue(sliderValue(), false);
}

float ActionReplay::sliderValue() const {
    if (actionReplayRecords.size() < 2) return 0;
    return currentReplayIndex / static_cast<float>(actionReplayRecords.size() - 1);
}

void ActionReplay::SetTransform(float index) {
    if (actionReplayRecords.empty()) return;
    currentReplayIndex = shownIndex_ = index;
    const float last = static_cast<float>(actionReplayRecords.size() - 1);
    show(poseOf(actionReplayRecords[static_cast<size_t>(index > 0 ? std::min(index, last) : 0)]));
    teleportBodies();
}

void ActionReplay::show(const TruckPose& pose) {
    Transform& truck = transform();
    truck.setPosition(pose.position);
    truck.setRotation(pose.rotation);
    const auto w = wheels();
    for (size_t i = 0; i < w.size(); ++i) {
        if (!w[i]) continue;
        w[i]->setPosition(pose.position + pose.rotation * pose.wheelPositions[i]);
        w[i]->setRotation(pose.rotation * pose.wheelRotations[i]);
    }
    if (mc) mc->percentage = pose.revs;
}

// Placed, not moved there: a kinematic body that travels pushes whatever lies on its way, and
// the jump of a wrap or of the slider would fling the stadium's props.
void ActionReplay::teleportBodies() {
    forEachBody(transform(), wheels(),
                [](Transform& t, Rigidbody& rb) { rb.body().setPose(t.position(), t.rotation()); });
}

void ActionReplay::setBodiesKinematic(bool kinematic) {
    forEachBody(transform(), wheels(), [kinematic](Transform&, Rigidbody& rb) { rb.setKinematic(kinematic); });
}

void ActionReplay::showDetachedWheels(bool shown) {
    for (Transform* wheel : wheels()) {
        const auto* state = wheel ? wheel->gameObject().getComponent<Wheel>() : nullptr;
        GameObject* look = state && state->isDetached ? wheel->gameObject().find("Wheel") : nullptr;
        if (auto* mesh = look ? look->getComponent<MeshRenderer>() : nullptr)
            mesh->setEnabled(shown);
    }
}

void ActionReplay::enterReplayMode() {
    // Nothing recorded (a truck that never drove a stadium run): nothing to show.
    if (isInReplayMode || actionReplayRecords.empty()) return;
    timeScaleBeforePlayback_ = engine().time().timeScale;
    engine().time().timeScale = 1;
    isInReplayMode = true;
    if (mc) mc->replaying = true;
    SetTransform(0);
    setBodiesKinematic(true);
    showDetachedWheels(true);
    if (const auto* identity = gameObject().getComponent<TruckManager>()) {
        if (GameObject* body = identity->body.get()) {
            bodyHiddenAtStart_ = !body->activeSelf();
            body->setActive(true);
        }
    }
    if (const auto* tricks = gameObject().getComponent<TrickDetector>();
        tricks && tricks->fansAudio)
        tricks->fansAudio->setVolume(crowdVolumeInReplay);
}

void ActionReplay::exitReplayMode() {
    if (!isInReplayMode) return;
    // Back to the pace playback began at: the post-run slow motion, or the run's own pace for a
    // replay entered during the run.
    engine().time().timeScale = timeScaleBeforePlayback_;
    SetTransform(static_cast<float>(actionReplayRecords.size() - 1));
    setBodiesKinematic(false);
    // The last record is where the truck stood when playback began; it goes on from rest
    // there, rather than with whatever motion playback last gave the bodies.
    bringToRest(transform());
    showDetachedWheels(false);
    if (const auto* identity = gameObject().getComponent<TruckManager>()) {
        if (GameObject* body = identity->body.get(); body && bodyHiddenAtStart_)
            body->setActive(false);
    }
    bodyHiddenAtStart_ = false;
    isInReplayMode = false;
    if (mc) mc->replaying = false;
}

void ActionReplay::playAtSpeed(float i) {
    indexChangeRate = indexChangeRate == i ? 1 : i;
    engine().time().timeScale = indexChangeRate == 0 ? 0 : 1;
}

void ActionReplay::replaySlider(float t) {
    const size_t n = actionReplayRecords.size();
    currentReplayIndex = n > 1 ? static_cast<float>(n - 1) * t : 0;
}

vec3 ActionReplay::truckPosition() const {
    return isInReplayMode ? actionReplayRecords.back().position : transform().position();
}

} // namespace cf
