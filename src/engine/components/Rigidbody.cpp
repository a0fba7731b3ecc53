/*
 * Makes the physics body on demand: whichever caller first reaches body() creates it from the
 * settings and the transform's current pose, then registers it with the scene's PhysicsScene.
 * Enabling and disabling only switch that body, and destroying the component unregisters and frees
 * it.
 */
#include "engine/components/Rigidbody.h"

#include "engine/components/PhysicsScene.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace cf {

void Rigidbody::configure(const Fields& f) {
    settings.mass = f.getFloat("mass", settings.mass);
    settings.linearDrag = f.getFloat("drag", settings.linearDrag);
    settings.angularDrag = f.getFloat("angularDrag", settings.angularDrag);
    settings.kinematic = f.getBool("isKinematic", settings.kinematic);
    settings.useGravity = f.getBool("useGravity", settings.useGravity);
    settings.canSleep = f.getBool("canSleep", settings.canSleep);
    settings.freeze = static_cast<uint32_t>(f.getInt("constraints", static_cast<int>(settings.freeze)));
    interpolate = f.getBool("interpolate", interpolate);
    if (f.has("centerOfMass")) centerOfMassOverride = f.getVec3("centerOfMass");
    if (settings.mass <= 0) f.fail("mass", "must be above 0");
}

RigidBody& Rigidbody::body() {
    if (body_) return *body_;
    PhysicsScene& physics = scene().extension<PhysicsScene>();
    settings.position = transform().position();
    settings.rotation = transform().rotation();
    // The component's address travels with the body as an integer, so this object must stay at one
    // address while the body exists.
    settings.userData = reinterpret_cast<uint64_t>(this);
    body_ = std::make_unique<RigidBody>(physics.world(), settings);
    // All three poses start equal, so smoothing has no motion to blend before the first step.
    writtenPosition_ = fromPosition_ = toPosition_ = settings.position;
    writtenRotation_ = fromRotation_ = toRotation_ = settings.rotation;
    physics.add(*this);
    return *body_;
}

void Rigidbody::awake() {
    body();
    // The colliders of the object's tree are attached by now (they awake first or make the
    // body themselves), so the centre of mass can be placed over them.
    if (centerOfMassOverride) body_->setCenterOfMass(*centerOfMassOverride);
}

void Rigidbody::onEnable() { body().setEnabled(true); }

void Rigidbody::onDisable() {
    // Goes past body(), which would create one just to switch it off.
    if (body_) body_->setEnabled(false);
}

void Rigidbody::onDestroy() {
    if (!body_) return;
    // Unregistered while body_ still exists, then freed.
    scene().extension<PhysicsScene>().remove(*this);
    body_.reset();
}

} // namespace cf
