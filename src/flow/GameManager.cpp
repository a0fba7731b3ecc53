#include "flow/GameManager.h"

#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/TextFormat.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/ReflectionProbe.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"
#include "truck/MonsterTruckController.h"
#include "truck/TrickDetector.h"
#include "truck/TruckManager.h"
#include "ui/ActionReplay.h"
#include "ui/EventManager.h"
#include "ui/HighscoreTable.h"
#include "ui/InputManager.h"
#include "ui/Options.h"
#include "world/SimpleCityGenerator.h"
#include "world/StadiumGenerator.h"
#include "world/WeatherManager.h"

namespace cf {

GameManager* GameManager::of(const Scene& scene) {
    GameObject* o = scene.find("GAME_MANAGER");
    return o ? o->getComponent<GameManager>() : nullptr;
}

void GameManager::resetSelection() {
    gameMode = selectedTruckIndex = selectedStadiumIndex = selectedDayTime = 0;
    foggy = false;
    rainIntensity = 0;
    isInEvent = false;
    sceneToBeLoaded = 0;
}

void GameManager::configure(const Fields& f) {
    trucks = f.prefabs("trucks");
    for (GameObject* o : f.objects("stadiums")) stadiums.emplace_back(o);
    stadiumNames = f.getStrings("stadiumNames");
    stadiumSprites = f.getStrings("stadiumSprites");
    garageCameraPositions = f.getVec3s("garageCameraPositions");
    garageCameraRotations = f.getVec3s("garageCameraRotations");
    for (auto [ref, name] : {std::pair{&mainCamera, "mainCamera"}, {&canvas, "canvas"},
                             {&gameplayCanvas, "gameplayCanvas"}, {&postGameplayCanvas, "postGameplayCanvas"},
                             {&preGameplayCanvas, "preGameplayCanvas"}, {&mainMenu, "mainMenu"},
                             {&truckSelectionMenu, "truckSelectionMenu"}, {&mainCanvas, "mainCanvas"},
                             {&truckSelectionCanvas, "truckSelectionCanvas"},
                             {&truckSelectionBTNback, "truckSelectionBTNback"},
                             {&dollarSignTruckSelector, "dollarSignTruckSelector"},
                             {&notEnaughMoney, "notEnaughMoney"}, {&seedInputField, "seedInputField"},
                             {&cardboardCam, "cardboardCam"}, {&garageTurntable, "garageTurntable"}})
        *ref = f.object(name);
    for (auto [ref, name] : {std::pair{&moneyTXT, "moneyTXT"}, {&stadiumName, "stadiumName"},
                             {&truckName, "truckName"}, {&selectTruckBTNtext, "selectTruckBTNtext"},
                             {&dayTimeText, "dayTimeText"}, {&timerTxt, "timerTxt"},
                             {&countdownText, "countdownText"}, {&trickText, "trickText"},
                             {&trickPointsText, "trickPointsText"}})
        *ref = f.component<Text>(name);
    _progressBar = f.component<Image>("_progressBar");
    stadiumImage = f.component<Image>("stadiumImage");
    trickFill = f.component<Image>("trickFill");
    complessiveSmashBoxesTXT = f.component<Text>("complessiveSmashBoxesTXT");
    destroiedSmashBoxesTXT = f.component<Text>("destroiedSmashBoxesTXT");
    smashBoxIntact = f.prefab("smashBoxIntact");
    stadiumGen = f.component<StadiumGenerator>("stadiumGen");
    hillclimbGen = f.object("hillclimbGen");
    for (GameObject* o : f.objects("raceModeStuff")) raceModeStuff.emplace_back(o);
    trickDash = f.object("trickDash");
    smashDash = f.object("smashDash");
    options = f.component<Options>("options");
    inputManager = f.component<InputManager>("inputManager");
    tableScript = f.component<HighscoreTable>("tableScript");
    cityGenerator = f.component<SimpleCityGenerator>("cityGenerator");
    timerTime = f.getFloat("timerTime", timerTime);
}

void GameManager::publishOperations(OperationTable& ops) {
    ops.addInt("setGameMode", [this](int i) { setGameMode(i); });
    ops.addInt("setSelectedTruckIndex", [this](int i) { setSelectedTruckIndex(i); });
    ops.addInt("setSelectedStadiumIndex", [this](int i) { setSelectedStadiumIndex(i); });
    ops.addBool("setIsInEvent", [this](bool b) { setIsInEvent(b); });
    ops.addInt("playScene", [this](int i) { playScene(i); });
    ops.add("continueBtn", [this] { continueBtn(); });
    ops.add("startTimer", [this] { startTimer(); });
    ops.add("stopTimer", [this] { stopTimer(); });
    ops.add("startEndRoutine", [this] { startEndRoutine(); });
    ops.add("addSmashBlockCount", [this] { addSmashBlockCount(); });
    ops.add("addSmashedBlockCount", [this] { addSmashedBlockCount(); });
    ops.addBool("enterExitReplay", [this](bool b) { enterExitReplay(b); });
    ops.add("enterReplay", [this] { enterReplay(); });
    ops.add("enterReplayCanvas", [this] { enterReplayCanvas(); });
    ops.add("exitReplayCanvas", [this] { exitReplayCanvas(); });
    ops.addFloat("setTimeScale", [this](float i) { setTimeScale(i); });
    ops.add("restartBtn", [this] { restartBtn(); });
    ops.add("quitBtn", [this] { quitBtn(); });
    ops.addBool("enterVRmode", [this](bool b) { enterVRmode(b); });
    ops.addInt("initiateActiveTruckForGarage", [this](int i) { initiateActiveTruckForGarage(i); });
    ops.addInt("enterCameraMode", [this](int i) { enterCameraMode(i); });
    ops.addInt("truckSelector", [this](int i) { truckSelector(i); });
    ops.add("selectTruckBTN", [this] { selectTruckBTN(); });
    ops.add("buyTruck", [this] { buyTruck(); });
    ops.add("selectTruck", [this] { selectTruck(); });
    ops.add("leaveTruckSelector", [this] { leaveTruckSelector(); });
    ops.add("letPLayerBuyFirstTruck", [this] { letPLayerBuyFirstTruck(); });
    ops.add("deleteAllSaves", [this] { deleteAllSaves(); });
    ops.addInt("stadiumSelector", [this](int i) { stadiumSelector(i); });
    ops.addInt("dayTimeSelector", [this](int i) { dayTimeSelector(i); });
    ops.addBool("toggleFog", [this](bool b) { toggleFog(b); });
    ops.addFloat("setRain", [this](float r) { setRain(r); });
    ops.addText("setSeed", [this](const std::string& s) { setSeed(s); });
}

void GameManager::start() {
    Engine& e = engine();
    PreferenceStore& prefs = e.prefs();
    e.time().timeScale = 1;
    if (prefs.getInt(keys::firstTruck) == 0 && prefs.getInt(keys::firstEverLogin) == 1)
        prefs.setInt(keys::selectedTruck, 0);
    selectedTruckIndex = prefs.getInt(keys::selectedTruck);
    if (wallet().open())
        if (GameObject* d = dollarSignTruckSelector.get()) d->setActive(true);
    updateMoneyLabel();
    showStadiumChoice();
    if (Text* t = truckName.get()) {
        const int position = getTruckListIndexFromTruckIndex(selectedTruckIndex);
        if (position >= 0) t->setText(trucks[static_cast<size_t>(position)]->name());
    }

    switch (scene().buildIndex()) {
    case garageScene: {
        const int position = getTruckListIndexFromTruckIndex(selectedTruckIndex);
        initiateActiveTruckForGarage(position);
        enterCameraMode(0);
        c = position;
        gameMode = 0;
        if (WeatherManager* w = weather()) w->setTimeOfDay(0, false, 0);
        selectedDayTime = 0;
        foggy = false;
        rainIntensity = 0;
        isInEvent = false;
        break;
    }
    case gameplayScene:
        if (gameMode == City) citySearchStart();
        initializeActiveTruck();
        initializeGameMode();
        if (GameObject* truck = activeTruck.get())
            if (auto* replay = truck->getComponent<ActionReplay>(); replay && inputManager)
                replay->timeSlider = inputManager->replaySlider;
        break;
    case loadingScene: startRoutine(LoadAsyncOperation(sceneToBeLoaded)); break;
    default: break;
    }

    renderReflectionProbe();
    if (isInEvent) chooseEventWeather();
    applyWeather();
    if (Options* o = options.get()) o->initiate();
    if (Text* caption = selectTruckBTNtext.get()) {
        if (TruckManager* t = truckAt(c)) caption->setText(owns(t->id) ? "SELECT" : floatText(t->price));
    }
    if (scene().buildIndex() == garageScene) {
        if (prefs.getInt(keys::firstEverLogin) == 0) runFirstLaunch();
        if (prefs.getInt(keys::firstTruck) == 0) {
            letPLayerBuyFirstTruck();
            if (GameObject* d = dollarSignTruckSelector.get()) d->setActive(true);
        }
    }
    if (selectedStadiumIndex == 1)
        if (GameObject* seed = seedInputField.get()) seed->setActive(true);
}

void GameManager::citySearchStart() {
    SimpleCityGenerator* generator = cityGenerator.get();
    if (!generator) {
        Log::warning("city: no city generator in this scene");
        return;
    }
    generator->gameObject().setActive(true);
    generator->Generate();
    constexpr const char* blockName = "CitySector1X1(Clone)";
    std::vector<GameObject*> hidden;
    for (int i = 0; i < 15; ++i) {
        GameObject* block = scene().find(blockName);
        if (!block) break;
        hidden.push_back(block);
        block->setActive(false);
    }
    GameObject* block = scene().find(blockName);
    if (!block && !hidden.empty()) block = hidden.front();
    GameObject* startPos = block ? block->find("STARTPOS") : nullptr;
    if (startPos) cityStartPosition = startPos->transform().position();
    else Log::warning("city: no one-cell block with a STARTPOS; the truck starts at the origin");
    for (GameObject* b : hidden) b->setActive(true);
}

void GameManager::chooseEventWeather() {
    Random& random = engine().random();
    selectedDayTime = random.randomInt(0, 4);
    if (random.randomInt(0, 10) == 2) foggy = true;
    if ((foggy || selectedDayTime != 0) && random.randomInt(0, 15) <= 2)
        rainIntensity = random.randomFloat(0, 1);
}

void GameManager::runFirstLaunch() {
    selectedTruckIndex = 12;
    engine().prefs().setInt(keys::selectedTruck, 12);
    dayTimeSelector(+1);
    selectedStadiumIndex = 3;
    playScene(gameplayScene);
}

Routine GameManager::LoadAsyncOperation(int buildIndex) {
    const SceneLoadProgress& load = engine().loadSceneAsync(buildIndex);
    while (load.progress < 1 && !load.done) {
        if (Image* bar = _progressBar.get()) bar->fillAmount = load.progress;
        co_await endOfFrame();
    }
}

void GameManager::setSelectedTruckIndex(int id) {
    selectedTruckIndex = id;
    engine().prefs().setInt(keys::selectedTruck, id);
}

int GameManager::getSelectedTruckIndex() const { return getTruckListIndexFromTruckIndex(selectedTruckIndex); }

void GameManager::playScene(int buildIndex) {
    sceneToBeLoaded = buildIndex;
    engine().loadScene(loadingScene);
}

void GameManager::continueBtn() {
    PreferenceStore& prefs = engine().prefs();
    if (prefs.getInt(keys::firstEverLogin) == 0) {
        prefs.setInt(keys::firstEverLogin, 1);
        playScene(garageScene);
    } else if (isInEvent) {
        HighscoreTable* table = tableScript.get();
        if (table && table->tableCounter > 0) table->nexTable();
        else if (auto* events = gameObject().getComponent<EventManager>()) events->continueEvent();
    } else {
        playScene(garageScene);
    }
}

void GameManager::restartBtn() { playScene(gameplayScene); }

void GameManager::quitBtn() {
    PreferenceStore& prefs = engine().prefs();
    if (prefs.getInt(keys::firstEverLogin) == 0) prefs.setInt(keys::firstEverLogin, 1);
    playScene(garageScene);
}

void GameManager::enterVRmode(bool enter) {
    GameObject* rig = cardboardCam.get();
    if (!rig) return;
    rig->setActive(enter);
    if (GameObject* c2 = canvas.get()) c2->setActive(!enter);
}

Wallet GameManager::wallet() const { return Wallet(engine().prefs(), engine().saves()); }

void GameManager::credit(float amount) { wallet().credit(amount); }

void GameManager::updateMoneyLabel() {
    if (Text* label = moneyTXT.get()) label->setText(floatText(wallet().display()));
}

WeatherManager* GameManager::weather() const { return gameObject().getComponent<WeatherManager>(); }

void GameManager::applyWeather() const {
    if (WeatherManager* w = weather()) w->setTimeOfDay(selectedDayTime, foggy, rainIntensity);
}

void GameManager::renderReflectionProbe() const {
    if (GameObject* truck = activeTruck.get())
        if (GameObject* probe = truck->find("Reflection Probe"))
            if (auto* p = probe->getComponent<ReflectionProbe>()) p->renderOnce();
}

void GameManager::showStadiumChoice() const {
    const size_t i = static_cast<size_t>(selectedStadiumIndex);
    if (Text* t = stadiumName.get(); t && i < stadiumNames.size()) t->setText(stadiumNames[i]);
    if (Image* img = stadiumImage.get(); img && i < stadiumSprites.size()) img->picture = stadiumSprites[i];
}

// Run set-up: the truck is placed here; the modes' worlds arrive with their generators.


} // namespace cf
