/*
 * Detects a sliding wheel during ground contact and drives the skid sound, the marks on the ground
 * and the smoke from it. onCollisionStay feeds the wheel's motion to readSkid, whose intensity
 * sets the sound's volume, the mark's strength and whether there is smoke. fixedUpdate records the
 * step's time for placing the marks. When the wheel rolls again or leaves the ground, quiet ends
 * sound and smoke.
 */
#include "truck/WheelSkid.h"

#include "engine/components/AudioSourceComponent.h"
#include "engine/components/Colliders.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene/Engine.h"
#include "truck/Skidmarks.h"
#include "truck/TireSmoke.h"

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

constexpr float kSlipToleranceMps = 1; // rim and ground speeds this close still roll

} // namespace

// Compares speeds by size, not direction. With a spin of 20 rad/s and a radius of 0.8 m the rim
// moves at 16 m/s; driving straight ahead at 10 m/s that is a skid with a skidSpeed of 6. A locked
// wheel has a rim speed of 0 and skids once it moves faster than the tolerance.
SkidReading readSkid(float axleSpin, const vec3& velocity, const vec3& forward, const vec3& axle, float radius) {
    const float forwardSpeed = std::abs(glm::dot(velocity, forward));
    const float rimSpeed = std::abs(axleSpin) * radius;
    const float sideSlip = std::abs(glm::dot(velocity, axle));
    SkidReading r;
    r.skidding = rimSpeed > forwardSpeed + kSlipToleranceMps || rimSpeed < forwardSpeed - kSlipToleranceMps ||
                 sideSlip > kSlipToleranceMps;
    r.skidSpeed = std::max(std::abs(rimSpeed - glm::length(velocity)), sideSlip);
    // Capped at 1, so faster slides get no louder and no darker.
    r.intensity = std::min(r.skidSpeed / WheelSkid::MaxSkidIntensity, 1.0f);
    return r;
}

void WheelSkid::configure(const Fields& f) {
    rb = f.component<Rigidbody>("rb");
    smoke = f.component<TireSmoke>("smoke");
    skidSound = f.component<AudioSourceComponent>("skidSound");
    tireImpact = f.component<AudioSourceComponent>("tireImpact");
}

void WheelSkid::awake() {
    lastStepTime = engine().time().time;
    wheel = gameObject().getComponent<Rigidbody>();
    sphereCollider = gameObject().getComponent<SphereColliderComponent>();
    // The sound is controlled by muting alone, here and later, so it has to begin muted.
    if (skidSound) skidSound->setMute(true);
    skidmarks = scene().first<Skidmarks>();
}

void WheelSkid::fixedUpdate() { lastStepTime = engine().time().time; }

void WheelSkid::onCollisionEnter(const Collision&) {
    if (tireImpact) tireImpact->play();
}

void WheelSkid::onCollisionStay(const Collision& c) {
    if (!wheel || !sphereCollider || !rb || c.contacts.empty()) return;
    // World spin is turned into the wheel's own space, where x is the axle. Forward comes from rb
    // instead, because the wheel's own forward axis turns with its spin.
    const float axleSpin = transform().inverseTransformDirection(wheel->angularVelocity()).x;
    const SkidReading skid = readSkid(axleSpin, wheel->velocity(), rb->transform().forward(), transform().right(),
                                       sphereCollider->radius);
    if (!skid.skidding) {
        quiet();
        // Breaks the chain of marks, so the next skid does not join up with this one.
        lastSkid = -1;
        return;
    }
    if (skidSound) {
        skidSound->setMute(false);
        // Even a full skid reaches only a third of full volume.
        skidSound->setVolume(skid.intensity / 3);
    }
    // Where the wheel is drawn now rather than where the step left it.
    const CollisionPoint& contact = c.contacts.front();
    // At 20 m/s, 0.01 s after the recorded step, the mark moves 0.2 m along the travel.
    const vec3 at = contact.point + rb->velocity() * static_cast<float>(engine().time().time - lastStepTime);
    // Marks only on static ground: rubber left on another truck or a prop would float off it.
    if (skidmarks && !c.otherBody) lastSkid = skidmarks->AddSkidMark(at, contact.normal, skid.intensity, lastSkid);
    if (!smoke) return;
    if (shouldSmoke && skid.intensity > 0.5f) smoke->playSmoke();
    else smoke->stopSmoke();
}

// No stay callback comes once contact ends, so sound and smoke have to be ended here.
void WheelSkid::onCollisionExit(const Collision&) { quiet(); }

void WheelSkid::quiet() {
    if (skidSound) skidSound->setMute(true);
    if (smoke) smoke->stopSmoke();
}

} // namespace cf
