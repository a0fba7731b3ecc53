#include "app/Report.h"

#include "common/Keys.h"
#include "engine/scene/Engine.h"
#include "flow/GameManager.h"
#include "truck/MonsterTruckController.h"

#include <nlohmann/json.hpp>

namespace cf {
namespace {

nlohmann::ordered_json truckReport(Scene* scene) {
    GameObject* gm = scene ? scene->find("GAME_MANAGER") : nullptr;
    auto* manager = gm ? gm->getComponent<GameManager>() : nullptr;
    GameObject* truck = manager ? manager->activeTruck.get() : nullptr;
    auto* controller = truck ? truck->getComponent<MonsterTruckController>() : nullptr;
    if (!controller) return nullptr;
    const vec3 p = truck->transform().position();
    return {{"position", {p.x, p.y, p.z}},
            {"speed", controller->speed},
            {"damage", controller->damage},
            {"fuelAmount", controller->fuelAmount}};
}

} // namespace

std::string buildReport(Engine& engine) {
    using nlohmann::ordered_json;
    ordered_json r;
    Scene* scene = engine.activeScene();
    r["scene"] = scene ? ordered_json(scene->buildIndex()) : ordered_json(nullptr);
    r["time"] = engine.time().unscaledTime;
    r["selection"] = {{"gameMode", GameManager::gameMode},
                      {"selectedTruckIndex", GameManager::selectedTruckIndex},
                      {"selectedStadiumIndex", GameManager::selectedStadiumIndex},
                      {"selectedDayTime", GameManager::selectedDayTime},
                      {"foggy", GameManager::foggy},
                      {"rainIntensity", GameManager::rainIntensity},
                      {"isInEvent", GameManager::isInEvent}};
    r["wallet"] = {{"display", engine.prefs().getFloat(keys::displayMoney)},
                   {"authoritative", engine.saves().load(keys::money)}};
    r["prefs"] = {{"FirstEverLogin", engine.prefs().getInt(keys::firstEverLogin)},
                  {"FirstTruck", engine.prefs().getInt(keys::firstTruck)},
                  {"selectedTruck", engine.prefs().getInt(keys::selectedTruck)}};
    r["run"] = nullptr;
    r["truck"] = truckReport(scene);
    r["results"] = nullptr;
    return r.dump(2) + "\n";
}

} // namespace cf
