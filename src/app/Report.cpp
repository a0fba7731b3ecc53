#include "app/Report.h"

#include "common/Keys.h"
#include "engine/scene/Engine.h"
#include "flow/GameManager.h"

#include <nlohmann/json.hpp>

namespace cf {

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
    r["truck"] = nullptr;
    r["results"] = nullptr;
    return r.dump(2) + "\n";
}

} // namespace cf
