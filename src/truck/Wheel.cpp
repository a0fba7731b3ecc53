/*
 * Follows one wheel's contacts through the collision callbacks, which keep grounded current and
 * switch the gravel spray. A new contact's impulse becomes a force that landed turns into a thump
 * and, outside replays, takeHit turns into damage. Damage shrinks the tyre's collider or detaches
 * the wheel; the wheel object itself stays on the truck either way. awake finds the collider that
 * both kinds of damage resize.
 */
#include "truck/Wheel.h"

#include "engine/components/AudioSourceComponent.h"
#include "engine/components/Colliders.h"
#include "engine/components/Joints.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/ParticleSystemComponent.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "truck/LooseParts.h"
#include "truck/MonsterTruckController.h"

namespace cf {
namespace {

constexpr float minLandingForce = 200; // N: softer landings make no thump
constexpr float wheelMassKg = 8;

bool onGravel(const Collision& c) { return c.other && c.other->tag == "Gravel"; }

} // namespace

void Wheel::configure(const Fields& f) {
    wheelParticles = f.component<ParticleSystemComponent>("wheelParticles");
    shouldParticle = f.getBool("shouldParticle", shouldParticle);
    joint = f.component<HingeJointComponent>("joint");
    wheelHitAudio = f.component<AudioSourceComponent>("wheelHitAudio");
    shouldDamage = f.getBool("shouldDamage", shouldDamage);
    frontHitForce = f.getFloat("frontHitForce", frontHitForce);
    sideHitForce = f.getFloat("sideHitForce", sideHitForce);
    landingHitForce = f.getFloat("landingHitForce", landingHitForce);
}

void Wheel::publishOperations(OperationTable& ops) {
    ops.add("detachWheel", [this] { detachWheel(); });
    ops.addFloat("deflateWheel", [this](float r) { deflateWheel(r); });
}

void Wheel::awake() {
    tyre = gameObject().getComponent<SphereColliderComponent>();
    // A joint named in the fields wins; the wheel's own object is only the fallback.
    if (!joint) joint = gameObject().getComponent<HingeJointComponent>();
}

void Wheel::onCollisionEnter(const Collision& c) {
    // Spin is not asked for here, so touching gravel starts the spray at once; onCollisionStay
    // stops it if the wheel turns too slowly.
    if (shouldParticle && wheelParticles && !wheelParticles->isPlaying() && onGravel(c)) wheelParticles->play();
    grounded = true;
    // Impulse over the step's length gives the mean force of the hit: 100 N·s over a 0.02 s step
    // is 5000 N.
    const vec3 force = c.impulse / Time::fixedDeltaTime;
    landed(force.y);
    if (shouldDamage && !replaying()) takeHit(force);
}

// A replayed truck only shows what happened: what its wheels touch now does them no harm.
bool Wheel::replaying() const {
    // The controller is looked for up the hierarchy. A wheel with none above it counts as not
    // replaying and can be damaged.
    const auto* truck = gameObject().getComponentInParent<MonsterTruckController>();
    return truck && truck->replaying;
}

void Wheel::onCollisionStay(const Collision& c) {
    grounded = true;
    if (!shouldParticle || !wheelParticles) return;
    const bool spinning = joint && joint->velocity() > 7;
    if (spinning && onGravel(c)) {
        if (!wheelParticles->isPlaying()) wheelParticles->play();
    } else if (wheelParticles->isPlaying()) {
        wheelParticles->stop();
    }
}

void Wheel::onCollisionExit(const Collision&) {
    if (wheelParticles && wheelParticles->isPlaying()) wheelParticles->stop();
    // Leaving one surface clears this even if another still touches; the stay callback for that
    // one sets it again.
    grounded = false;
}

void Wheel::landed(float a) {
    // Gentle contacts leave landingForce and landings alone, so whoever watches the count sees
    // hard landings only.
    if (a <= minLandingForce) return;
    landingForce = a;
    ++landings;
    if (!wheelHitAudio) return;
    // Above 1500 N the thump keeps the loudness of the previous one.
    if (const float b = a / 1500; b <= 1) {
        wheelHitAudio->setVolume(b);
        wheelHitAudio->setPitch(1 + 0.1f * b);
    }
    wheelHitAudio->play();
}

// Only hits along the positive world axes count: a side hit from the left, a blow from
// behind and a hard landing.
void Wheel::takeHit(const vec3& force) {
    Random& random = engine().random();
    // Blows along z and y draw a number to choose between losing the wheel and a flat tyre; a side
    // blow above its limit takes the wheel off outright.
    if (force.z > frontHitForce) random.randomInt(0, 10) <= 5 ? detachWheel() : deflateWheel(0.7f);
    if (force.x > sideHitForce) detachWheel();
    if (force.y > landingHitForce) random.randomInt(0, 10) <= 3 ? detachWheel() : deflateWheel(0.7f);
}

void Wheel::detachWheel() {
    if (isDetached) return;
    engine().playSound("impact_metal", transform().position(), 0.7f);
    if (joint) joint->setUseMotor(false);
    // The collider shrinks to hub size rather than going away, so this corner of the truck still
    // has something to rest on.
    if (tyre) tyre->setRadius(0.1f);
    if (GameObject* look = gameObject().find("Wheel")) {
        GameObject& loose = breakLoose(scene(), *look, wheelMassKg);
        // Hidden only after the loose piece has been made from it, so the tyre is not seen twice.
        if (auto* mesh = look->getComponent<MeshRenderer>()) mesh->setEnabled(false);
        // It rolls off sideways rather than staying under the truck it came off.
        if (auto* body = loose.getComponent<Rigidbody>()) body->setVelocity(body->velocity() + awayFromTruck() * 2.0f);
    }
    isDetached = true;
}

vec3 Wheel::awayFromTruck() const {
    // The topmost parent is taken as the truck, and its right axis serves as the sideways
    // direction. A wheel 1.2 m to the left gives a dot product of -1.2 and so the negated axis;
    // one exactly in the middle goes right.
    const Transform* truck = &transform();
    while (truck->parent()) truck = truck->parent();
    const vec3 side = truck->right();
    return glm::dot(transform().position() - truck->position(), side) < 0 ? -side : side;
}

void Wheel::deflateWheel(float radius) {
    if (tyre) tyre->setRadius(radius);
}

} // namespace cf
