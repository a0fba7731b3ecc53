#pragma once
#include "engine/core/Component.h"

namespace cf {

class AudioSourceComponent;
class HingeJointComponent;
class ParticleSystemComponent;
class SphereColliderComponent;

// One wheel of a truck: whether it touches the ground, the gravel it throws, the thump of a
// hard landing (published for the cameras to shake by), and the damage hard hits do to it: a
// flat tyre, or the wheel coming off.
class Wheel : public Component {
public:
    ParticleSystemComponent* wheelParticles = nullptr; // gravel spray
    bool shouldParticle = false;
    bool grounded = false;
    HingeJointComponent* joint = nullptr; // the axle; its spin gates the spray
    AudioSourceComponent* wheelHitAudio = nullptr;
    bool shouldDamage = false;
    // Hits that damage the wheel, N, along +z, +x and +y: the tyre goes flat or comes off.
    float frontHitForce = 4500, sideHitForce = 3500, landingHitForce = 5000;
    bool isDetached = false;
    float landingForce = 0; // N, vertical, of the last hard landing
    int landings = 0;       // hard landings so far: a new one changes it

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void awake() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;
    void onCollisionExit(const Collision&) override;

    // The wheel comes off (once): a loose copy of its tyre rolls away and the truck rests on
    // the hub.
    void detachWheel();
    // The tyre's collider radius, m (0.7 after a hard hit).
    void deflateWheel(float radius);

private:
    void landed(float verticalForce);
    void takeHit(const vec3& force);
    bool replaying() const;
    vec3 awayFromTruck() const; // unit, along the axle, outwards
    SphereColliderComponent* tyre = nullptr;
};

} // namespace cf
