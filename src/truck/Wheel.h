#pragma once
#include "engine/core/Component.h"

namespace cf {

class AudioSourceComponent;
class CameraManager;

// One wheel of a truck: whether it touches the ground, and the thump and camera shake of a
// hard landing.
class Wheel : public Component {
public:
    bool grounded = false;
    AudioSourceComponent* wheelHitAudio = nullptr;
    CameraManager* camManager = nullptr;

    void configure(const Fields& f) override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision&) override { grounded = true; }
    void onCollisionExit(const Collision&) override { grounded = false; }

private:
    void landed(float verticalForce);
};

} // namespace cf
