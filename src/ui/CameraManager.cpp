#include "ui/CameraManager.h"

#include "common/Keys.h"
#include "engine/components/VirtualCamera.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "truck/Wheel.h"
#include "world/StadiumGenerator.h"

#include <algorithm>

namespace cf {

void CameraManager::configure(const Fields& f) {
    for (GameObject* o : f.objects("cams")) cams.emplace_back(o);
    wheels = f.components<Wheel>("wheels");
    for (const Wheel* w : wheels)
        if (!w) f.fail("wheels", "names an object without a Wheel");
}

void CameraManager::publishOperations(OperationTable& ops) {
    ops.addBool("cameraSelector", [this](bool p) { cameraSelector(p); });
    ops.add("initiate", [this] { initiate(); });
    ops.add("activateCurrentCam", [this] { activateCurrentCam(); });
    ops.add("deactivateAll", [this] { deactivateAll(); });
}

void CameraManager::cameraSelector(bool playerSelection) {
    ++currentCamIndex;
    if (currentCamIndex >= count()) {
        if (hasBorderStop() && currentCamIndex == count()) {
            watchFromTheBorder();
            if (playerSelection) engine().prefs().setInt(keys::cameraIndex, currentCamIndex);
            return;
        }
        currentCamIndex = 0;
        if (stadiumGen) leaveTheBorder();
    }
    deactivateAll();
    if (GameObject* cam = currentCamIndex < count() ? cams[static_cast<size_t>(currentCamIndex)].get() : nullptr)
        cam->setActive(true);
    if (playerSelection) engine().prefs().setInt(keys::cameraIndex, currentCamIndex);
}

// A spectator's view from a corner of the stands, picked anew on every visit.
void CameraManager::watchFromTheBorder() {
    const auto& borderCams = stadiumGen->borderCams; // hasBorderStop() held
    const int r = engine().random().randomInt(0, static_cast<int>(borderCams.size()));
    if (GameObject* border = r < static_cast<int>(borderCams.size()) ? borderCams[static_cast<size_t>(r)].get() : nullptr) {
        if (auto* v = border->getComponent<VirtualCameraComponent>()) {
            v->setEnabled(true);
            v->lookAt = &gameObject();
        }
    }
    deactivateAll();
}

void CameraManager::leaveTheBorder() {
    // The border cameras keep running, zooming on the truck; only their views switch off.
    for (const ObjectRef& border : stadiumGen->borderCams)
        if (auto* v = border ? border->getComponent<VirtualCameraComponent>() : nullptr) v->setEnabled(false);
}

void CameraManager::initiate() {
    const int stored = engine().prefs().getInt(keys::cameraIndex);
    // A stored index this truck cannot reach would cycle for ever: one whole cycle ends
    // where it began.
    const int cycle = count() + (hasBorderStop() ? 1 : 0);
    for (int i = 0; i < cycle && currentCamIndex != stored; ++i) cameraSelector(false);
}

// A stadium without border cameras (the plain floor) has no spectator stop to make.
bool CameraManager::hasBorderStop() const {
    const StadiumGenerator* gen = stadiumGen.get();
    return gen && !gen->borderCams.empty();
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

// A hard landing shakes the view by its force, unless it already shakes harder.
void CameraManager::feelLandings() {
    landingsSeen_.resize(wheels.size(), 0);
    for (size_t i = 0; i < wheels.size(); ++i) {
        const Wheel& w = *wheels[i];
        if (w.landings == landingsSeen_[i]) continue;
        landingsSeen_[i] = w.landings;
        const float a = w.landingForce;
        if (camNoise < std::min(1.0f, std::max(0.0f, a / 6000))) camNoise = std::min(1.0f, std::max(0.0f, a / 1000));
    }
}

void CameraManager::fixedUpdate() {
    feelLandings();
    camNoise = camNoise > 0 ? camNoise - 0.01f : 0;
    if (currentCamIndex >= count()) return;
    if (GameObject* cam = cams[static_cast<size_t>(currentCamIndex)].get())
        if (auto* v = cam->getComponent<VirtualCameraComponent>()) v->noiseGain = camNoise;
}

} // namespace cf
