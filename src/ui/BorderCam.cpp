/*
 * Looks for the player's front axle on each update until it is found, then sets the camera's field
 * of view inversely to the distance.
 */
#include "ui/BorderCam.h"

#include "engine/components/VirtualCamera.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"

namespace cf {

void BorderCam::configure(const Fields& f) { fovCoef = f.getInt("fovCoef", fovCoef); }

void BorderCam::update() {
    if (!target) {
        fovCoef = engine().random().randomInt(100, 110);
        GameObject* player = scene().findWithTag("Player");
        GameObject* axle = player ? player->find("Axels/Axel Front") : nullptr;
        target = axle;
        return;
    }
    if (auto* v = gameObject().getComponent<VirtualCameraComponent>()) {
        const float d = glm::distance(transform().position(), target->transform().position());
        // With fovCoef 105, a distance of 10 gives 52.5 and 20 gives 26.25; at zero the last view
        // stays, avoiding a division by zero.
        if (d > 0) v->fieldOfView = 5 / d * static_cast<float>(fovCoef);
    }
}

} // namespace cf
