/*
 * Eases the camera towards a point offset from its target and then turns it to face the target.
 */
#include "ui/SideCam.h"

#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace cf {

void SideCam::configure(const Fields& f) {
    target = f.object("target");
    smoothSpeed = f.getFloat("smoothSpeed", smoothSpeed);
    offset = f.getVec3("offset", offset);
    if (smoothSpeed < 0) f.fail("smoothSpeed", "must not be negative");
}

void SideCam::lateUpdate() {
    GameObject* followed = target.get();
    if (!followed) return;
    Transform& t = transform();
    const vec3 at = followed->transform().position();
    // velocity carries over between frames, so the smoothing continues its motion. The rotation
    // follows the move because it is computed from the new position.
    t.setPosition(smoothDamp(t.position(), at + offset, velocity, smoothSpeed, scene().time().deltaTime));
    t.setRotation(lookRotation(t.position(), at));
}

} // namespace cf
