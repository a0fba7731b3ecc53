/*
 * Turns pointer drags into torque on a rigidbody. A press is tested with a ray from the main
 * camera, later movement sets a torque axis, and the physics step applies it. The frame update
 * writes isDragging and direction, and fixedUpdate reads them, so torque keeps acting on steps
 * between pointer movements.
 */
#include "flow/RotateObject.h"

#include "engine/components/CameraComponent.h"
#include "engine/components/Colliders.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

namespace cf {

void RotateObject::configure(const Fields& f) {
    force = f.getFloat("force", force);
    rb = f.component<Rigidbody>("rb");
    // A missing "rb" field is accepted and leaves no torque to apply; a field that resolves to no
    // Rigidbody is reported.
    if (f.has("rb") && !rb) f.fail("rb", "names an object without a Rigidbody");
}

bool RotateObject::pointerIsOverObject(vec2 pixel) const {
    const CameraComponent* camera = CameraComponent::main(scene());
    if (!camera) return false;
    const Ray ray = camera->screenPointToRay(pixel, engine().input().screenSize());
    const auto hit = scene().extension<PhysicsScene>().raycast(ray.origin, ray.direction, 1000, AllLayers, true);
    if (!hit || !hit->collider) return false;
    // The collider hit may belong to a child, so the walk climbs its parents until it meets this
    // object.
    for (const Transform* t = &hit->collider->transform(); t; t = t->parent())
        if (t == &transform()) return true;
    return false;
}

// The engine's pointer gives one press, movement and release per frame; a drag is a press
// that starts over the object.
void RotateObject::update() {
    const Input& input = engine().input();
    if (input.pointerPressedThisFrame() && pointerIsOverObject(input.pressPosition())) beginDrag();
    if (!isDragging) return;
    const vec2 delta(input.getAxis("Mouse X"), input.getAxis("Mouse Y"));
    if (delta != vec2(0)) drag(delta);
    if (input.pointerReleasedThisFrame() || !input.pointerHeld()) endDrag();
}

void RotateObject::fixedUpdate() {
    if (isDragging && rb) rb->body().addTorque(direction * force * Time::fixedDeltaTime);
}

} // namespace cf
