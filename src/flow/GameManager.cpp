/*
 * Starts up a scene and connects its controls to the parts that do the work. The scene's data is
 * first read into `refs`, the catalogue, the run and the rewards; start() then loads the saved
 * truck choice, lets the garage, the run or the loading flow set itself up according to the
 * scene's build index, and finally applies weather and options to the result. Operations called by
 * name are forwarded to those same parts. What the parts share goes through here: the current
 * mode's settings, the wallet, the money label and the active truck.
 */
#include "flow/GameManager.h"

#include "common/Keys.h"
#include "common/Selection.h"
#include "common/TextFormat.h"
#include "engine/components/ReflectionProbe.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "flow/SaveNotice.h"
#include "truck/TruckManager.h"
#include "ui/HighscoreTable.h"
#include "ui/InputManager.h"
#include "ui/Options.h"
#include "world/SimpleCityGenerator.h"
#include "world/StadiumGenerator.h"
#include "world/WeatherManager.h"

namespace cf {

// Null both when the scene has no such object and when the object lacks the component, so callers
// have to check.
GameManager* GameManager::of(const Scene& scene) {
    GameObject* o = scene.find("GAME_MANAGER");
    return o ? o->getComponent<GameManager>() : nullptr;
}

// Lists such as the stadiums and figure bars are appended to, while single references are
// overwritten. Running this twice on one manager would therefore double the lists.
void GameManager::configure(const Fields& f) {
    catalogue.trucks = f.prefabs("trucks");
    SceneRefs& r = refs;
    for (GameObject* o : f.objects("stadiums")) r.stadiums.emplace_back(o);
    r.stadiumNames = f.getStrings("stadiumNames");
    r.stadiumSprites = f.getStrings("stadiumSprites");
    r.garageCameraPositions = f.getVec3s("garageCameraPositions");
    r.garageCameraRotations = f.getVec3s("garageCameraRotations");
    // Each entry pairs the address of a member with its field name, and the loop body fills the
    // member through the pointer. The first entry spells out std::pair to fix the element type for
    // the braces after it, so this table takes object references and the next one Text references.
    for (auto [ref, name] : {std::pair{&r.mainCamera, "mainCamera"}, {&r.canvas, "canvas"},
                             {&r.gameplayCanvas, "gameplayCanvas"}, {&r.postGameplayCanvas, "postGameplayCanvas"},
                             {&r.preGameplayCanvas, "preGameplayCanvas"}, {&r.mainMenu, "mainMenu"},
                             {&r.truckSelectionMenu, "truckSelectionMenu"}, {&r.mainCanvas, "mainCanvas"},
                             {&r.truckSelectionCanvas, "truckSelectionCanvas"},
                             {&r.truckSelectionBTNback, "truckSelectionBTNback"},
                             {&r.dollarSignTruckSelector, "dollarSignTruckSelector"},
                             {&r.notEnaughMoney, "notEnaughMoney"}, {&r.seedInputField, "seedInputField"},
                             {&r.purchaseConfirm, "purchaseConfirm"},
                             {&r.cardboardCam, "cardboardCam"}, {&r.garageTurntable, "garageTurntable"},
                             {&r.hillclimbGen, "hillclimbGen"}, {&r.trickDash, "trickDash"},
                             {&r.smashDash, "smashDash"}, {&r.cityGeneratorObject, "cityGeneratorObject"}})
        *ref = f.object(name);
    for (auto [ref, name] : {std::pair{&r.moneyTXT, "moneyTXT"}, {&r.stadiumName, "stadiumName"},
                             {&r.truckName, "truckName"}, {&r.selectTruckBTNtext, "selectTruckBTNtext"},
                             {&r.dayTimeText, "dayTimeText"}, {&r.timerTxt, "timerTxt"},
                             {&r.countdownText, "countdownText"}, {&r.trickText, "trickText"},
                             {&r.speedometerText, "speedometerText"},
                             {&r.trickPointsText, "trickPointsText"},
                             {&r.complessiveSmashBoxesTXT, "complessiveSmashBoxesTXT"},
                             {&r.destroiedSmashBoxesTXT, "destroiedSmashBoxesTXT"},
                             {&r.purchaseConfirmText, "purchaseConfirmText"},
                             {&r.purchaseMoneyLeftText, "purchaseMoneyLeftText"}})
        *ref = f.component<Text>(name);
    r._progressBar = f.component<Image>("_progressBar");
    r.stadiumImage = f.component<Image>("stadiumImage");
    r.modeDropdown = f.component<Dropdown>("modeDropdown");
    for (WidgetFade* fade : f.components<WidgetFade>("stadiumArrows")) r.stadiumArrows.emplace_back(fade);
    for (WidgetFade* fade : f.components<WidgetFade>("stadiumDetails")) r.stadiumDetails.emplace_back(fade);
    // The member's present value is handed over as the fallback, so its default stays in force
    // when the data leaves the field out. The colours and timerTime work the same way.
    r.goFadeSeconds = f.getFloat("goFadeSeconds", r.goFadeSeconds);
    r.selectTruckBTNimage = f.component<Image>("selectTruckBTNimage");
    for (Image* bar : f.components<Image>("truckFigureBars")) r.truckFigureBars.emplace_back(bar);
    for (Text* text : f.components<Text>("truckFigureTexts")) r.truckFigureTexts.emplace_back(text);
    r.selectColor = f.getColor("selectColor", r.selectColor);
    r.affordableColor = f.getColor("affordableColor", r.affordableColor);
    r.unaffordableColor = f.getColor("unaffordableColor", r.unaffordableColor);
    r.trickFill = f.component<Image>("trickFill");
    r.smashBoxIntact = f.prefab("smashBoxIntact");
    r.stadiumGen = f.component<StadiumGenerator>("stadiumGen");
    for (GameObject* o : f.objects("raceModeStuff")) r.raceModeStuff.emplace_back(o);
    r.options = f.component<Options>("options");
    r.inputManager = f.component<InputManager>("inputManager");
    r.tableScript = f.component<HighscoreTable>("tableScript");
    r.cityGenerator = f.component<SimpleCityGenerator>("cityGenerator");
    run.timerTime = f.getFloat("timerTime", run.timerTime);
    ads.configure(f);
}

// The names are what controls and scripts call, and the add variant fixes the argument they pass.
// Most lambdas capture `this`, so the table may not be used once this component is gone.
void GameManager::publishOperations(OperationTable& ops) {
    // The mode is stored before the garage redraws, because showModeChoice reads it back through
    // mode(). The other way round the menu would show the previous mode.
    ops.addInt("setGameMode", [this](int i) {
        selection().gameMode = i;
        garage.showModeChoice();
    });
    ops.addInt("setSelectedTruckIndex", [this](int i) { garage.setSelectedTruckIndex(i); });
    ops.addInt("setSelectedStadiumIndex", [](int i) { selection().selectedStadiumIndex = i; });
    ops.addBool("setIsInEvent", [](bool b) { selection().isInEvent = b; });
    ops.addInt("playScene", [this](int i) { flow.playScene(i); });
    ops.add("continueBtn", [this] { flow.continueBtn(); });
    // These two flip the run's flag and leave the clock's value as it is, so a stopped timer can
    // go on from where it was.
    ops.add("startTimer", [this] { run.started = true; });
    ops.add("stopTimer", [this] { run.started = false; });
    ops.add("startEndRoutine", [this] { run.startEndRoutine(); });
    ops.add("addSmashBlockCount", [this] { run.addSmashBlockCount(); });
    ops.add("addSmashedBlockCount", [this] { run.addSmashedBlockCount(); });
    ops.addBool("enterExitReplay", [this](bool b) { run.enterExitReplay(b); });
    // The same as enterExitReplay(true), for a control that passes no argument.
    ops.add("enterReplay", [this] { run.enterExitReplay(true); });
    ops.add("enterReplayCanvas", [this] { run.enterReplayCanvas(); });
    ops.add("exitReplayCanvas", [this] { run.exitReplayCanvas(); });
    ops.addFloat("setTimeScale", [this](float i) { engine().time().timeScale = i; });
    ops.add("restartBtn", [this] { flow.restartBtn(); });
    ops.add("quitBtn", [this] { flow.quitBtn(); });
    ops.addBool("enterVRmode", [this](bool b) {
        if (Options* o = refs.options.get()) o->enterVRmode(b);
    });
    ops.addInt("initiateActiveTruckForGarage", [this](int i) { garage.initiateActiveTruckForGarage(i); });
    ops.addInt("enterCameraMode", [this](int i) { garage.enterCameraMode(i); });
    ops.addInt("truckSelector", [this](int i) { garage.truckSelector(i); });
    ops.add("selectTruckBTN", [this] { garage.selectTruckBTN(); });
    ops.add("askToBuyTruck", [this] { garage.askToBuyTruck(); });
    ops.add("cancelPurchase", [this] { garage.cancelPurchase(); });
    ops.add("quitGame", [this] { engine().requestQuit(); });
    ops.add("buyTruck", [this] { garage.buyTruck(); });
    ops.add("selectTruck", [this] { garage.selectTruck(); });
    ops.add("leaveTruckSelector", [this] { garage.leaveTruckSelector(); });
    ops.add("letPLayerBuyFirstTruck", [this] { garage.letPLayerBuyFirstTruck(); });
    ops.add("deleteAllSaves", [this] { garage.deleteAllSaves(); });
    ops.addInt("stadiumSelector", [this](int i) { garage.stadiumSelector(i); });
    ops.addInt("dayTimeSelector", [this](int i) { garage.dayTimeSelector(i); });
    ops.addBool("toggleFog", [this](bool b) { garage.toggleFog(b); });
    ops.addFloat("setRain", [this](float r) { garage.setRain(r); });
    ops.addText("setSeed", [this](const std::string& s) { garage.setSeed(s); });
    ops.addInt("setAdType", [this](int i) { ads.setAdType(i); });
    ops.add("rewardAd", [this] { ads.rewardAd(); });
}

void GameManager::awake() { attach(scene(), this); }

// The registration is cleared only while it still points here. If another manager has attached
// itself to the scene in the meantime, its entry must survive this one's destruction.
void GameManager::onDestroy() {
    if (RunContract::of(scene()) == this) attach(scene(), nullptr);
}

// The order matters: the saved truck goes into the selection before the scene's set-up reads it,
// and that set-up comes before everything that needs the active truck.
void GameManager::start() {
    Engine& e = engine();
    PreferenceStore& prefs = e.prefs();
    // setTimeScale may have left another value behind, for instance 0 for a pause, and the new
    // scene has to run at normal speed.
    e.time().timeScale = 1;
    // While firstTruck is 0 the garage sends the player to buy a truck, so an earlier stored
    // choice is put back to truck id 0.
    if (prefs.getInt(keys::firstTruck) == 0 && prefs.getInt(keys::firstEverLogin) == 1)
        prefs.setInt(keys::selectedTruck, 0);
    // The preference replaces whatever the selection held, in every scene. Code that changes the
    // selected truck must write both, as Garage::setSelectedTruckIndex and Garage::selectTruck do,
    // or the change is lost here.
    selection().selectedTruckIndex = prefs.getInt(keys::selectedTruck);
    if (wallet().open())
        if (GameObject* d = refs.dollarSignTruckSelector.get()) d->setActive(true);
    updateMoneyLabel();
    if (Text* t = refs.truckName.get()) {
        // The selection holds a truck's id, not its place in the catalogue. A negative position
        // means the id is not in the catalogue, and the label then keeps its text.
        const int position = catalogue.positionOf(selection().selectedTruckIndex);
        if (position >= 0) t->setText(catalogue.trucks[static_cast<size_t>(position)]->name());
    }

    // Garage::enter puts the truck on the stand and stores it in activeTruck, which the reflection
    // probe and the options below read.
    switch (scene().buildIndex()) {
    case garageScene: garage.enter(); break;
    case gameplayScene: run.setUp(); break;
    case loadingScene:
        garage.showModeChoice(); // the run being loaded; the garage shows its own on entering
        flow.startLoading();
        break;
    default: break;
    }

    renderReflectionProbe();
    // An event brings its own weather, which has to be chosen before applyWeather passes the
    // selection on.
    if (selection().isInEvent) run.chooseEventWeather();
    applyWeather();
    if (Options* o = refs.options.get()) {
        // The options receive all their references first, since initiate() starts working with
        // them.
        o->activeTruck = activeTruck;
        o->inputManager = refs.inputManager;
        o->canvas = refs.canvas;
        o->vrRig = refs.cardboardCam;
        o->initiate();
    }
    garage.showTruckCaption();
    if (scene().buildIndex() == garageScene) {
        // Two separate checks: a player who has been through the first launch but still has no
        // truck is sent to the truck selector again on the next visit to the garage.
        if (prefs.getInt(keys::firstEverLogin) == 0) flow.runFirstLaunch();
        if (prefs.getInt(keys::firstTruck) == 0) {
            garage.letPLayerBuyFirstTruck();
            if (GameObject* d = refs.dollarSignTruckSelector.get()) d->setActive(true);
        }
    }
}

// Loads the settings when the selected number differs from the cached one. Going from mode 2 to
// mode 3 loads once, and later calls return the cached result. An empty result is cached too, so a
// number without settings is not looked up again on each call. The returned reference follows the
// cache: its contents change with the next mode, so don't keep it.
const std::optional<ModeSettings>& GameManager::selectedMode() const {
    // The selection may change at any time (a control, a script): the file follows it.
    if (modeFor_ != selection().gameMode) {
        mode_ = ModeSettings::load(engine().assets(), selection().gameMode);
        modeFor_ = selection().gameMode;
    }
    return mode_;
}

// Callers need no null check: a selection that names no mode gets default-constructed settings.
// The static lives as long as the program, so returning a reference to it is fine.
const ModeSettings& GameManager::mode() const {
    static const ModeSettings freeDrive;
    const auto& m = selectedMode();
    return m ? *m : freeDrive;
}

// The label is refreshed whether or not saving worked, so it shows what the wallet holds now. A
// failure is both shown to the player and returned to the caller.
bool GameManager::payReward(float amount, int unlocksEvent) {
    const bool saved = wallet().reward(amount, unlocksEvent);
    updateMoneyLabel();
    if (!saved) showSaveFailedNotice(scene());
    return saved;
}

// Ids are read from the prefabs themselves, without creating any truck. As entries may be left
// out, a place in this list is not a catalogue position; use the id to match them.
std::vector<TruckListing> GameManager::truckListings() const {
    std::vector<TruckListing> out;
    for (const Prefab* truck : catalogue.trucks) {
        const TruckManager* identity = truck->asset().getComponent<TruckManager>();
        if (!identity) {
            Log::warning("results: catalogue truck '" + truck->name() + "' has no TruckManager; it is left out");
            continue;
        }
        out.push_back({identity->id, truck->name()});
    }
    return out;
}

// Built anew from preferences and saves on each call, so the manager keeps no balance of its own
// that could fall out of step.
Wallet GameManager::wallet() const { return Wallet(engine().prefs(), engine().saves()); }

void GameManager::updateMoneyLabel() {
    if (Text* label = refs.moneyTXT.get()) label->setText(floatText(wallet().display()));
}

WeatherManager* GameManager::weather() const { return gameObject().getComponent<WeatherManager>(); }

// The stadium and the moonlight setting are put in place first, because setTimeOfDay is the call
// that brings the weather about. Without a WeatherManager on this object nothing happens.
void GameManager::applyWeather() const {
    WeatherManager* w = weather();
    if (!w) return;
    w->stadium = run.stadium();
    w->blueMoonlight = mode().blueMoonlight;
    const Selection& s = selection();
    w->setTimeOfDay(s.selectedDayTime, s.foggy, s.rainIntensity);
}

// The probe renders a single time per call, so code that swaps the truck or changes the time of
// day has to call this again for the reflections to follow.
void GameManager::renderReflectionProbe() const {
    if (GameObject* truck = activeTruck.get())
        if (GameObject* probe = truck->find("Reflection Probe"))
            if (auto* p = probe->getComponent<ReflectionProbe>()) p->renderOnce();
}

} // namespace cf
