#include "world/CrushableCar.h"

#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace cf {

void CrushableCar::configure(const Fields& f) {
    crushImpulse = f.getFloat("crushImpulse", crushImpulse);
    if (crushImpulse <= 0) f.fail("crushImpulse", "must be above 0");
    crushedHeight = f.getFloat("crushedHeight", crushedHeight);
    if (crushedHeight <= 0 || crushedHeight > 1) f.fail("crushedHeight", "must be above 0 and at most 1");
}

void CrushableCar::press(const Collision& c) {
    // The ground holds the car up; only something on top pushes it down.
    if (crushed || c.impulse.y > -crushImpulse) return;
    crushed = true;
    GameObject* cabin = gameObject().find("Cabin");
    if (!cabin) return;
    Transform& t = cabin->transform();
    // Squashed onto the body: the cabin's bottom stays where it was.
    const auto* mesh = cabin->getComponent<MeshRenderer>();
    const float height = (mesh ? mesh->shape.size.y : 0) * t.localScale.y;
    t.localPosition.y -= (1 - crushedHeight) * height / 2;
    t.localScale.y *= crushedHeight;
    if (auto* collider = cabin->getComponent<BoxColliderComponent>()) collider->setEnabled(false);
}

} // namespace cf
