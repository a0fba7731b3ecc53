/*
 * Binds three named operations to methods that move the object's own transform, ask the engine to
 * quit, or reload the current scene by its build index.
 */
#include "truck/ResetVehicle.h"

#include "engine/core/Operations.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene/Engine.h"

namespace cf {

void ResetVehicle::publishOperations(OperationTable& ops) {
    ops.add("resetVehicle", [this] { resetVehicle(); });
    ops.add("Quit", [this] { Quit(); });
    ops.add("ResetScene", [this] { ResetScene(); });
}

void ResetVehicle::resetVehicle() {
    transform().setPosition(transform().position() + vec3(0, 1, 0));
    // The identity rotation clears the heading along with pitch and roll.
    transform().setRotation(quat(1, 0, 0, 0));
}

void ResetVehicle::Quit() { engine().requestQuit(); }

void ResetVehicle::ResetScene() { engine().loadScene(scene().buildIndex()); }

} // namespace cf
