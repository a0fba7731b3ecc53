#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace cf {

// A camera placement that drives the main camera while it is the best active one. It stands
// at its own transform, or, with `follow`, at `offset` behind the followed object's heading,
// reached with `damping` seconds of smoothing so that bumps do not shake the view.
class VirtualCameraComponent : public Component {
public:
    int priority = 0;
    float fieldOfView = 60; // vertical, degrees
    ObjectRef follow; // a handle: the followed truck may be destroyed at any moment
    vec3 offset{0, 3, -8}; // m, in the followed object's heading frame
    float damping = 0;     // s
    // s for the height alone; 0: as `damping`. A slow rise leaves a jumping target climbing
    // the screen instead of carrying the camera up with it.
    float verticalDamping = 0;
    ObjectRef lookAt;
    vec3 lookAtOffset{0};  // m, world axes
    float noiseGain = 0;   // shake amplitude gain, 0..1

    void configure(const Fields& f) override;
    void onEnable() override;

    // Where the camera is this frame, after `dt` seconds of smoothing.
    VirtualCamera place(float dt);

private:
    vec3 desiredPosition() const;
    vec3 position_{0};
    vec3 velocity_{0};
    bool placed_ = false;
};

// On the main camera: moves it to the best active virtual camera every frame.
class CameraBrain : public Component {
public:
    float blendSeconds = 0;
    void configure(const Fields& f) override;
    void lateUpdate() override;

private:
    CameraRig rig_;
};

} // namespace cf
