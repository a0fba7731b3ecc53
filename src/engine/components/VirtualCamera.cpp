/*
 * Each late update, the brain asks the virtual cameras for their placements and passes them to its
 * rig with the main camera's current pose. If the rig reports a result, the pose and field of view
 * are written back to the main camera. A virtual camera keeps its smoothed position and velocity
 * between frames, and its own transform is not moved.
 */
#include "engine/components/VirtualCamera.h"

#include "engine/components/CameraComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <vector>

namespace cf {

void VirtualCameraComponent::configure(const Fields& f) {
    priority = f.getInt("priority", priority);
    fieldOfView = f.getFloat("fieldOfView", fieldOfView);
    follow = f.object("follow");
    offset = f.getVec3("offset", offset);
    damping = f.getFloat("damping", damping);
    verticalDamping = f.getFloat("verticalDamping", verticalDamping);
    lookAt = f.object("lookAt");
    lookAtOffset = f.getVec3("lookAtOffset", lookAtOffset);
    noiseGain = f.getFloat("noiseGain", noiseGain);
}

// A camera switched on starts at its place instead of sweeping in from where it was left.
void VirtualCameraComponent::onEnable() { placed_ = false; }

vec3 VirtualCameraComponent::desiredPosition() const {
    const GameObject* target = follow.get();
    // Losing the target makes the camera's own transform the goal; with damping above 0 it glides
    // there.
    if (!target) return transform().position();
    const Transform& t = target->transform();
    const vec3 forward = t.forward();
    // Only the heading counts, so pitch and roll do not swing the offset. Facing +x gives a yaw of
    // 90 degrees, turning offset (0, 3, -8) into (-8, 3, 0), still 8 m behind.
    const float yaw = std::atan2(forward.x, forward.z);
    return t.position() + glm::angleAxis(yaw, vec3(0, 1, 0)) * offset;
}

VirtualCamera VirtualCameraComponent::place(float dt) {
    const vec3 desired = desiredPosition();
    // Without damping the height snaps too, whatever verticalDamping says. Clearing the velocity
    // lets later smoothing start from rest.
    if (!placed_ || damping <= 0) {
        position_ = desired;
        velocity_ = vec3(0);
        placed_ = true;
    } else if (verticalDamping <= 0) {
        position_ = smoothDamp(position_, desired, velocity_, damping, dt);
    } else {
        position_.x = smoothDamp(position_.x, desired.x, velocity_.x, damping, dt);
        position_.y = smoothDamp(position_.y, desired.y, velocity_.y, verticalDamping, dt);
        position_.z = smoothDamp(position_.z, desired.z, velocity_.z, damping, dt);
    }
    VirtualCamera v;
    v.priority = priority;
    v.fovYDegrees = fieldOfView;
    v.positionM = position_;
    v.rotation = transform().rotation();
    // Set only while the target exists; the rotation above is filled in either way.
    if (const GameObject* target = lookAt.get()) v.lookAtM = target->transform().position() + lookAtOffset;
    v.noiseGain = noiseGain;
    v.id = reinterpret_cast<std::uintptr_t>(this);
    return v;
}

void CameraBrain::configure(const Fields& f) { blendSeconds = f.getFloat("blendSeconds", blendSeconds); }

void CameraBrain::lateUpdate() {
    std::vector<VirtualCamera> placements;
    const float dt = scene().time().deltaTime;
    // Runs place() on each camera visited, not just the winner, so their smoothing keeps pace with
    // their targets.
    scene().forEach<VirtualCameraComponent>([&](VirtualCameraComponent& v) { placements.push_back(v.place(dt)); });
    Camera main;
    main.positionM = transform().position();
    main.rotation = transform().rotation();
    auto* camera = gameObject().getComponent<CameraComponent>();
    if (camera) main.fovYDegrees = camera->fieldOfView;
    rig_.blendSeconds = blendSeconds;
    // On false, the transform and field of view keep their values.
    if (!rig_.update(placements, dt, main)) return;
    transform().setPosition(main.positionM);
    transform().setRotation(main.rotation);
    if (camera) camera->fieldOfView = main.fovYDegrees;
}

} // namespace cf
