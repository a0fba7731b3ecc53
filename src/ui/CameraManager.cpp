#include "ui/CameraManager.h"

#include "common/Keys.h"
#include "engine/components/VirtualCamera.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "flow/GameManager.h"

namespace cf {

void CameraManager::configure(const Fields& f) {
    for (GameObject* o : f.objects("cams")) cams.emplace_back(o);
}

void CameraManager::publishOperations(OperationTable& ops) {
    ops.addBool("cameraSelector", [this](bool p) { cameraSelector(p); });
    ops.add("initiate", [this] { initiate(); });
    ops.add("activateCurrentCam", [this] { activateCurrentCam(); });
    ops.add("deactivateAll", [this] { deactivateAll(); });
}

void CameraManager::awake() {
    if (GameObject* gm = scene().find("GAME_MANAGER")) gameManager = gm->getComponent<GameManager>();
}

// The stadium's border camera joins the cycle after the truck's own ones once stadiums
// carry border cameras; until then the cycle is the truck's cameras alone.
void CameraManager::cameraSelector(bool playerSelection) {
    ++currentCamIndex;
    if (currentCamIndex >= count()) currentCamIndex = 0;
    deactivateAll();
    if (GameObject* cam = currentCamIndex < count() ? cams[static_cast<size_t>(currentCamIndex)].get() : nullptr)
        cam->setActive(true);
    if (playerSelection) engine().prefs().setInt(keys::cameraIndex, currentCamIndex);
}

void CameraManager::initiate() {
    const int stored = engine().prefs().getInt(keys::cameraIndex);
    // A stored index this truck cannot reach would cycle for ever.
    for (int i = 0; i <= count() && currentCamIndex != stored; ++i) cameraSelector(false);
}

void CameraManager::activateCurrentCam() {
    const int remembered = currentCamIndex;
    for (int i = 0; i <= count(); ++i) {
        cameraSelector(false);
        if (currentCamIndex == remembered) break;
    }
}

void CameraManager::deactivateAll() {
    for (const ObjectRef& cam : cams)
        if (GameObject* o = cam.get()) o->setActive(false);
}

void CameraManager::fixedUpdate() {
    camNoise = camNoise > 0 ? camNoise - 0.01f : 0;
    if (currentCamIndex >= count()) return;
    if (GameObject* cam = cams[static_cast<size_t>(currentCamIndex)].get())
        if (auto* v = cam->getComponent<VirtualCameraComponent>()) v->noiseGain = camNoise;
}

} // namespace cf
