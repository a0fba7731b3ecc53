#pragma once
#include "engine/core/Component.h"

namespace cf {

class AudioSourceComponent;
class Rigidbody;
class Skidmarks;
class SphereColliderComponent;
class TireSmoke;

// How a tyre meets the ground in one physics step.
struct SkidReading {
    bool skidding = false; // spinning faster or slower than the ground goes by
    float skidSpeed = 0;   // m/s, the rim's speed against the wheel's, or the side slip
    float intensity = 0;   // 0..1: skidSpeed over WheelSkid::MaxSkidIntensity
};

// `axleSpin` rad/s about the axle, `velocity` the wheel's (m/s, world), `forward` the
// chassis's forward axis and `axle` the wheel's (world, unit), `radius` the tyre's (m). A tyre
// that slides along its axle skids too, however it rolls: a power slide leaves its marks.
SkidReading readSkid(float axleSpin, const vec3& velocity, const vec3& forward, const vec3& axle, float radius);

// A tyre that spins or slides on the ground: its skid sound, its marks on static ground and
// its smoke when it slides hard. Reads the wheel's motion only, so it changes nothing of the
// drive.
class WheelSkid : public Component {
public:
    static constexpr float MaxSkidIntensity = 20; // m/s of skid speed at full intensity

    Rigidbody* rb = nullptr;                  // the truck's chassis
    Skidmarks* skidmarks = nullptr;           // the scene's; none: no marks
    TireSmoke* smoke = nullptr;               // optional
    AudioSourceComponent* skidSound = nullptr; // looping, muted while not skidding
    AudioSourceComponent* tireImpact = nullptr; // each new contact
    bool shouldSmoke = true; // the particles setting: off, a skid only marks and sounds

    void configure(const Fields& f) override;
    void awake() override;
    void fixedUpdate() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;
    void onCollisionExit(const Collision& c) override;

    // The last skid-mark section this wheel laid, -1 when its strip ended.
    int lastSkidIndex() const { return lastSkid; }

private:
    void quiet();

    SphereColliderComponent* sphereCollider = nullptr;
    Rigidbody* wheel = nullptr;
    int lastSkid = -1;
    double lastStepTime = 0; // s of game time
};

} // namespace cf
