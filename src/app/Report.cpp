/*
 * Gathers the state of the engine and its active scene into one JSON object and writes it to
 * standard output or to a file. buildReport looks up the scene's GameManager once and hands it to
 * one builder per section. Each builder checks the chain of objects it needs and returns null
 * where a required one is absent, so the top-level keys are there even without a scene.
 * writeReport builds the whole text first and only then turns to the destination.
 */
#include "app/Report.h"

#include "app/CommandLine.h"
#include "engine/storage/AtomicFile.h"

#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/scene/Engine.h"
#include "flow/GameManager.h"
#include "engine/ui/Widgets.h"
#include "truck/AImodule.h"
#include "truck/MonsterTruckController.h"
#include "truck/TrickDetector.h"
#include "ui/ActionReplay.h"
#include "ui/HighscoreTable.h"
#include "world/RaceTrackGenerator.h"
#include "world/RoadGenerator.h"
#include "world/SimpleCityGenerator.h"
#include "world/StadiumGenerator.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace cf {
namespace {

using nlohmann::ordered_json;

// An unset label gives an empty string, so the key keeps its string type.
std::string textOf(const Ref<Text>& label) { return label ? label->text : std::string(); }

// A row without this child, or a child without a Text, also reads as an empty string.
std::string childText(GameObject& row, const char* child) {
    GameObject* o = row.find(child);
    const Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : std::string();
}

ordered_json runReport(GameManager* manager) {
    // Without a timer label the section is null even when a manager exists. A missing truck is
    // milder: its points and credits below become 0.
    if (!manager || !manager->refs.timerTxt) return nullptr;
    GameObject* truck = manager->activeTruck.get();
    const auto* tricks = truck ? truck->getComponent<TrickDetector>() : nullptr;
    const auto* controller = truck ? truck->getComponent<MonsterTruckController>() : nullptr;
    // nlohmann/json turns a list of pairs that each begin with a string into an object. A list
    // such as {p.x, p.y, p.z} in the truck sections has no such pairs and becomes an array.
    return {{"start", manager->run.started},
            {"ended", manager->run.ended},
            {"timerTime", manager->run.timerTime},
            {"timerText", textOf(manager->refs.timerTxt)},
            {"countdownText", textOf(manager->refs.countdownText)},
            {"trickPoints", tricks ? tricks->trickPoints : 0},
            {"creditsCollected", controller ? controller->collectedCredits : 0}};
}

ordered_json resultsReport(GameManager* manager) {
    HighscoreTable* table = manager ? manager->refs.tableScript.get() : nullptr;
    if (!table) return nullptr;
    // Made an array explicitly, because a default value is null: a table without entries then
    // gives [] instead of null.
    ordered_json rows = ordered_json::array();
    // References that no longer resolve are skipped, so there can be fewer rows than list entries.
    for (const ObjectRef& ref : table->highscoreEntryTransformList)
        if (GameObject* row = ref.get())
            rows.push_back({{"pos", childText(*row, "posText")},
                            {"score", childText(*row, "scoreText")},
                            {"name", childText(*row, "nameText")}});
    return {{"title", textOf(table->title)},
            {"rows", rows},
            {"playerPosition", table->results.playerPosition},
            {"cashReward", table->cashReward}};
}

// During a replay the recording poses the truck; the report gives the truck as the run left it.
vec3 livePosition(const GameObject& truck) {
    // The replay component is optional; without one the transform is the truck's position.
    const auto* replay = truck.getComponent<ActionReplay>();
    return replay ? replay->truckPosition() : truck.transform().position();
}

bool liveBodyAttached(const GameObject& truck, const MonsterTruckController& controller) {
    const auto* replay = truck.getComponent<ActionReplay>();
    // Either sign of loss is enough: a body lost before playback counts as detached even if the
    // controller has it attached at the moment.
    return controller.bodyAttached() && !(replay && replay->bodyLostBeforePlayback());
}

ordered_json truckReport(GameManager* manager) {
    GameObject* truck = manager ? manager->activeTruck.get() : nullptr;
    auto* controller = truck ? truck->getComponent<MonsterTruckController>() : nullptr;
    if (!controller) return nullptr;
    const vec3 p = livePosition(*truck);
    return {{"position", {p.x, p.y, p.z}},
            {"speed", controller->speed},
            {"damage", controller->damage},
            {"fuelAmount", controller->fuelAmount},
            {"wheelsAttached", controller->wheelsAttached()},
            {"bodyAttached", liveBodyAttached(*truck, *controller)},
            {"stalled", controller->stalled()},
            {"smoke", controller->smoking()}};
}

ordered_json opponentReport(GameManager* manager) {
    GameObject* truck = manager ? manager->run.aiTruck.get() : nullptr;
    const auto* controller = truck ? truck->getComponent<MonsterTruckController>() : nullptr;
    const auto* ai = truck ? truck->getComponent<AImodule>() : nullptr;
    // The section needs both components, so a truck without an AImodule is not reported as an
    // opponent.
    if (!controller || !ai) return nullptr;
    const vec3 p = livePosition(*truck);
    return {{"position", {p.x, p.y, p.z}},
            {"speed", controller->speed},
            {"checkpointReached", ai->checkpointsReached},
            {"finished", ai->finished},
            {"resets", ai->resets}};
}

// What the run generated: the procedural stadium's layout and, where one was laid out, the
// race track, the city or the hill road; null when the run generated nothing.
ordered_json worldReport(GameManager* manager) {
    if (!manager) return nullptr;
    // The parts below add their keys independently, so one run can report several of them.
    // Starting from an empty object lets the test at the end tell whether any part did.
    ordered_json world = ordered_json::object();
    const StadiumGenerator* stadium = manager->run.stadium();
    if (stadium && stadium->layout().pieces() > 0) {
        world["seed"] = selection().seed;
        world["layoutDigest"] = stadium->layout().text();
        world["elementCount"] = stadium->currentElements.size();
        // Block counts are reported only in the mode that uses them, so other modes lack the key
        // instead of showing zeros.
        if (manager->mode().stadiumElements == StadiumElements::SmashAttack)
            world["smashBlocks"] = {{"total", manager->run.complessiveSmashBoxes},
                                    {"smashed", manager->run.destroiedSmashBoxes}};
    }
    // `track` stays null without a stadium, and the null test comes before generated() is called
    // on it.
    if (const RaceTrackGenerator* track = stadium ? stadium->trackGen.get() : nullptr; track && track->generated()) {
        world["trackPreset"] = track->trackPreset;
        world["trackNodes"] = track->nodes.size();
        world["bestTime"] = stadium->bestTime;
    }
    if (const SimpleCityGenerator* city = manager->refs.cityGenerator.get(); city && city->generated()) {
        world["cityBlocks"] = city->layout().pieces();
        world["cityDigest"] = city->layout().text();
    }
    // A hill object whose road has no groups yet adds nothing, just like a missing one.
    if (GameObject* hill = manager->refs.hillclimbGen.get())
        if (const auto* road = hill->getComponent<RoadGenerator>(); road && !road->groups().empty()) {
            world["roadGroups"] = road->groups().size();
            GameObject* truck = manager->activeTruck.get();
            // These figures need a truck with a controller; roadGroups above does not. The
            // distance counts from z = 10, so a truck at z = 110 reports 100, and one behind the
            // line a negative number.
            if (const auto* controller = truck ? truck->getComponent<MonsterTruckController>() : nullptr) {
                // As the run's clock shows it: metres from the start line.
                world["roadDistance"] = truck->transform().position().z - 10;
                world["fuelCans"] = controller->refuels;
                world["money"] = controller->collectedCredits;
            }
        }
    if (world.empty()) return nullptr;
    return world;
}

} // namespace

std::string buildReport(Engine& engine, std::optional<float> resolutionScale) {
    ordered_json r;
    Scene* scene = engine.activeScene();
    GameManager* manager = scene ? GameManager::of(*scene) : nullptr;
    // Both branches are wrapped because the conditional operator needs one common type for a
    // number and null.
    r["scene"] = scene ? ordered_json(scene->buildIndex()) : ordered_json(nullptr);
    r["time"] = engine.time().unscaledTime;
    r["selection"] = {{"gameMode", selection().gameMode},
                      {"selectedTruckIndex", selection().selectedTruckIndex},
                      {"selectedStadiumIndex", selection().selectedStadiumIndex},
                      {"selectedDayTime", selection().selectedDayTime},
                      {"foggy", selection().foggy},
                      {"rainIntensity", selection().rainIntensity},
                      {"isInEvent", selection().isInEvent}};
    // The sum from the preferences and the one from the saves stand side by side, so a reader can
    // see when they differ.
    r["wallet"] = {{"display", engine.prefs().getFloat(keys::displayMoney)},
                   {"authoritative", engine.saves().load(keys::money)}};
    r["prefs"] = {{"FirstEverLogin", engine.prefs().getInt(keys::firstEverLogin)},
                  {"FirstTruck", engine.prefs().getInt(keys::firstTruck)},
                  {"selectedTruck", engine.prefs().getInt(keys::selectedTruck)}};
    r["run"] = runReport(manager);
    r["truck"] = truckReport(manager);
    r["results"] = resultsReport(manager);
    r["world"] = worldReport(manager);
    r["opponent"] = opponentReport(manager);
    r["resolutionScale"] = resolutionScale ? ordered_json(*resolutionScale) : ordered_json(nullptr);
    // Label texts must be valid UTF-8, because dump throws on other bytes by default. The indent
    // is two spaces.
    return r.dump(2) + "\n";
}

bool writeReport(Engine& engine, const std::string& path, std::optional<float> resolutionScale, std::string& error) {
    const std::string report = buildReport(engine, resolutionScale);
    if (path == standardOutput) {
        // The flush is part of the test: fwrite may only fill the buffer, and a full disk then
        // shows up no earlier than here.
        if (std::fwrite(report.data(), 1, report.size(), stdout) == report.size() && std::fflush(stdout) == 0) return true;
        error = "cannot write to standard output";
        return false;
    }
    // Checked again at exit: the path may have changed during the run.
    if (!isReplaceableFile(path)) {
        error = "it exists and is not a regular file";
        return false;
    }
    return writeFileAtomically(path, report, &error);
}

} // namespace cf
