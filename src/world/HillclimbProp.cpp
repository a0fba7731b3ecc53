/*
 * Lets a truck's chassis collect the pick-up once, then lifts it a little each frame until it has
 * risen far enough to be destroyed. The trigger and the published operation both lead to
 * playEndRoutine, and `end` is the switch that update waits for.
 */
#include "world/HillclimbProp.h"

#include "engine/components/AudioSourceComponent.h"
#include "engine/components/Colliders.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/core/Scene.h"

namespace cf {
namespace {

constexpr float riseBeforeRemoval = 20; // m

// A truck's chassis, whose body carries the "Player" tag; its wheels ride bodies of their own.
bool isTruckChassis(const GameObject& o) {
    const Rigidbody* body = o.getComponentInParent<Rigidbody>();
    return body && body->gameObject().tag == "Player";
}

} // namespace

void HillclimbProp::configure(const Fields& f) {
    speed = f.getFloat("speed", speed);
    collectSound = f.component<AudioSourceComponent>("collectSound");
}

void HillclimbProp::publishOperations(OperationTable& ops) {
    ops.add("playEndRoutine", [this] { playEndRoutine(); });
}

void HillclimbProp::onTriggerEnter(GameObject& other) {
    if (!end && isTruckChassis(other)) playEndRoutine();
}

void HillclimbProp::playEndRoutine() {
    // The operation can be called at any time, so a repeat must not replay the sound.
    if (end) return;
    end = true;
    for (ColliderComponent* trigger : gameObject().getComponents<ColliderComponent>()) trigger->setEnabled(false);
    if (collectSound) collectSound->play();
}

void HillclimbProp::update() {
    if (!end) return;
    const float step = speed * scene().time().deltaTime;
    transform().setPosition(transform().position() + vec3(0, step, 0));
    // Counts the climb itself, not the height, so the start height does not matter: at 8 m/s
    // removal comes after 2.5 s.
    risen += step;
    if (risen >= riseBeforeRemoval) scene().destroy(&gameObject());
}

} // namespace cf
