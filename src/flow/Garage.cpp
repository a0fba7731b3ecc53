// The garage's controls: browsing, buying and selecting trucks, and the pre-run choices.
#include "common/Keys.h"
#include "common/TextFormat.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"
#include "flow/GameManager.h"
#include "flow/SeedHash.h"
#include "truck/MonsterTruckController.h"
#include "truck/TrickDetector.h"
#include "truck/TruckManager.h"
#include "ui/CameraManager.h"
#include "world/WeatherManager.h"

#include <algorithm>

namespace cf {
namespace {

// Steps over `count` entries; a step past either end lands on the other end, however far.
int wrapStep(int value, int count) {
    if (value >= count) return 0;
    if (value < 0) return count - 1;
    return value;
}

constexpr const char* dayTimeNames[] = {"Day", "Sunset", "Evening", "Night"};

} // namespace

TruckManager* GameManager::truckAt(int position) const {
    if (position < 0 || position >= static_cast<int>(trucks.size())) return nullptr;
    return trucks[static_cast<size_t>(position)]->asset().getComponent<TruckManager>();
}

int GameManager::getTruckListIndexFromTruckIndex(int truckId) const {
    for (int i = 0; i < static_cast<int>(trucks.size()); ++i)
        if (TruckManager* t = truckAt(i); t && t->id == truckId) return i;
    return -1;
}

void GameManager::initiateActiveTruckForGarage(int i) {
    if (i < 0 || i >= static_cast<int>(trucks.size())) {
        Log::error("garage: no truck at catalogue position " + std::to_string(i));
        return;
    }
    if (GameObject* shown = scene().findWithTag("Player")) scene().destroy(shown);
    Transform* stand = garageTurntable ? &garageTurntable->transform() : nullptr;
    GameObject& truck = scene().instantiate(*trucks[static_cast<size_t>(i)], vec3(0, 3.26f, 0),
                                            fromEuler(vec3(0, -117, 0)), stand);
    activeTruck = &truck;
    if (auto* controller = truck.getComponent<MonsterTruckController>()) controller->TurnOnOff(false);
    if (auto* chassis = truck.getComponent<Rigidbody>()) chassis->setKinematic(true);
    if (GameObject* probe = truck.find("Reflection Probe")) probe->setActive(true);
    if (GameObject* cameras = truck.find("CAMERAS"))
        if (auto* manager = cameras->getComponent<CameraManager>()) manager->deactivateAll();
    if (auto* tricks = truck.getComponent<TrickDetector>()) tricks->gameManager = this;
    if (auto* identity = truck.getComponent<TruckManager>()) identity->initialize();
    renderReflectionProbe();
}

void GameManager::enterCameraMode(int i) {
    GameObject* camera = mainCamera.get();
    const size_t k = static_cast<size_t>(i);
    if (!camera || k >= garageCameraPositions.size() || k >= garageCameraRotations.size()) return;
    camera->transform().setPosition(garageCameraPositions[k]);
    camera->transform().setEulerAngles(garageCameraRotations[k]);
}

void GameManager::truckSelector(int step) {
    if (trucks.empty()) {
        Log::error("garage: the truck catalogue is empty");
        return;
    }
    c = wrapStep(c + step, static_cast<int>(trucks.size()));
    initiateActiveTruckForGarage(c);
    if (Text* t = truckName.get()) t->setText(trucks[static_cast<size_t>(c)]->name());
    TruckManager* truck = truckAt(c);
    if (!truck) return;
    const bool owned = owns(truck->id);
    if (Text* caption = selectTruckBTNtext.get()) caption->setText(owned ? "SELECT" : floatText(truck->price));
    if (GameObject* d = dollarSignTruckSelector.get()) d->setActive(!owned);
}

void GameManager::selectTruckBTN() {
    TruckManager* truck = truckAt(c);
    if (truck && !owns(truck->id)) {
        if (wallet().balance() >= truck->price) {
            buyTruck();
            selectTruck();
            if (Text* caption = selectTruckBTNtext.get()) caption->setText("SELECT");
        } else if (GameObject* notice = notEnaughMoney.get()) {
            notice->setActive(true);
        }
    } else if (truck) {
        selectTruck();
    }
    updateMoneyLabel();
}

void GameManager::buyTruck() {
    TruckManager* truck = truckAt(c);
    if (!truck) return;
    wallet().buy(truck->id, truck->price);
    updateMoneyLabel();
    PreferenceStore& prefs = engine().prefs();
    if (prefs.getInt(keys::firstTruck) == 0) prefs.setInt(keys::firstTruck, 1);
    if (GameObject* back = truckSelectionBTNback.get()) back->setActive(true);
    if (GameObject* d = dollarSignTruckSelector.get()) d->setActive(false);
}

void GameManager::selectTruck() {
    TruckManager* truck = truckAt(c);
    if (!truck) return;
    selectedTruckIndex = truck->id;
    if (GameObject* m = mainMenu.get()) m->setActive(true);
    if (GameObject* m = truckSelectionMenu.get()) m->setActive(false);
    enterCameraMode(0);
    engine().prefs().setInt(keys::selectedTruck, truck->id);
}

// Browsing shows trucks the player may not own; leaving must not hand one over.
void GameManager::leaveTruckSelector() {
    c = std::max(0, getTruckListIndexFromTruckIndex(selectedTruckIndex));
    initiateActiveTruckForGarage(c);
    if (GameObject* m = mainMenu.get()) m->setActive(true);
    if (GameObject* m = truckSelectionMenu.get()) m->setActive(false);
    if (GameObject* notice = notEnaughMoney.get()) notice->setActive(false);
    enterCameraMode(0);
}

void GameManager::letPLayerBuyFirstTruck() {
    if (GameObject* o = mainCanvas.get()) o->setActive(false);
    if (GameObject* o = truckSelectionBTNback.get()) o->setActive(false);
    if (GameObject* o = truckSelectionCanvas.get()) o->setActive(true);
    enterCameraMode(1);
}

void GameManager::deleteAllSaves() {
    for (int i = 0; i < static_cast<int>(trucks.size()); ++i)
        if (TruckManager* t = truckAt(i)) wallet().disown(t->id);
}

void GameManager::stadiumSelector(int step) {
    selectedStadiumIndex = wrapStep(selectedStadiumIndex + step, static_cast<int>(stadiums.size()));
    showStadiumChoice();
    if (GameObject* seed = seedInputField.get()) seed->setActive(selectedStadiumIndex == 1);
}

void GameManager::dayTimeSelector(int step) {
    WeatherManager* w = weather();
    const int skies = w ? static_cast<int>(w->skyboxes.size()) : 0;
    selectedDayTime = wrapStep(selectedDayTime + step, skies);
    applyWeather();
    renderReflectionProbe();
    if (Text* t = dayTimeText.get(); t && selectedDayTime >= 0 && selectedDayTime < 4)
        t->setText(dayTimeNames[selectedDayTime]);
}

void GameManager::toggleFog(bool f) {
    foggy = f;
    applyWeather();
}

void GameManager::setRain(float intensity) {
    rainIntensity = intensity;
    applyWeather();
}

void GameManager::setSeed(const std::string& s) {
    if (s.empty()) return;
    engine().random().seed(seedHash(s));
}

} // namespace cf
