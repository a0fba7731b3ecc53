#pragma once
#include "engine/core/Component.h"

namespace cf {

class AudioSourceComponent;

// One wheel of a truck: whether it touches the ground, and the thump of a hard landing, which
// it publishes for the cameras to shake by.
class Wheel : public Component {
public:
    bool grounded = false;
    AudioSourceComponent* wheelHitAudio = nullptr;
    float landingForce = 0; // N, vertical, of the last hard landing
    int landings = 0;       // hard landings so far: a new one changes it

    void configure(const Fields& f) override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision&) override { grounded = true; }
    void onCollisionExit(const Collision&) override { grounded = false; }

private:
    void landed(float verticalForce);
};

} // namespace cf
