/*
 * Moves between scenes in two steps. playScene stores the target in the shared selection and opens
 * the loading scene; there startLoading reads the target back and runs the routine that loads it.
 * The buttons and the first launch only choose the target and update the stored first-login flag
 * or event state beforehand.
 */
#include "flow/SceneFlow.h"

#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"
#include "flow/GameManager.h"
#include "ui/EventManager.h"
#include "ui/HighscoreTable.h"

namespace cf {

void SceneFlow::playScene(int buildIndex) {
    selection().sceneToBeLoaded = buildIndex;
    gm_.engine().loadScene(GameManager::loadingScene);
}

void SceneFlow::continueBtn() {
    PreferenceStore& prefs = gm_.engine().prefs();
    // The first-login check comes before the event check, so a new player goes to the garage in
    // either case.
    if (prefs.getInt(keys::firstEverLogin) == 0) {
        prefs.setInt(keys::firstEverLogin, 1);
        playScene(GameManager::garageScene);
    } else if (selection().isInEvent) {
        HighscoreTable* table = gm_.refs.tableScript.get();
        // Remaining tables are shown before the event moves on.
        if (table && table->tableCounter > 0) table->nexTable();
        else if (auto* events = gm_.gameObject().getComponent<EventManager>()) events->continueEvent();
    } else {
        playScene(GameManager::garageScene);
    }
}

void SceneFlow::restartBtn() { playScene(GameManager::gameplayScene); }

void SceneFlow::quitBtn() {
    PreferenceStore& prefs = gm_.engine().prefs();
    if (selection().isInEvent)
        if (auto* events = gm_.gameObject().getComponent<EventManager>()) events->quitEvent();
    if (prefs.getInt(keys::firstEverLogin) == 0) prefs.setInt(keys::firstEverLogin, 1);
    playScene(GameManager::garageScene);
}

void SceneFlow::startLoading() { gm_.startRoutine(LoadAsyncOperation(selection().sceneToBeLoaded)); }

void SceneFlow::runFirstLaunch() {
    selection().selectedTruckIndex = 12;
    // Stored as well as selected, so the choice outlives this session.
    gm_.engine().prefs().setInt(keys::selectedTruck, 12);
    gm_.garage.dayTimeSelector(+1);
    selection().selectedStadiumIndex = 3;
    playScene(GameManager::gameplayScene);
}

Routine SceneFlow::LoadAsyncOperation(int buildIndex) {
    const SceneLoadProgress& load = gm_.engine().loadSceneAsync(buildIndex);
    while (load.progress < 1 && !load.done) {
        if (Image* bar = gm_.refs._progressBar.get()) bar->fillAmount = load.progress;
        // Yields once per frame so the bar can be redrawn between readings.
        co_await endOfFrame();
    }
}

} // namespace cf
