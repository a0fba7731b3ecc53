// The set-up of a run: the player's truck, the mode's world, clock and HUD, then the stadium
// intro or the countdown that releases the truck.
#include "flow/RunController.h"

#include "common/Keys.h"
#include "common/ModeSettings.h"
#include "common/Selection.h"
#include "engine/components/AudioReverbZone.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"
#include "flow/GameManager.h"
#include "ui/SceneEdits.h"
#include "truck/AImodule.h"
#include "truck/MonsterTruckController.h"
#include "truck/PlayerDriver.h"
#include "truck/TrickDetector.h"
#include "truck/TruckManager.h"
#include "ui/ActionReplay.h"
#include "ui/CameraManager.h"
#include "ui/InputManager.h"
#include "ui/Options.h"
#include "ui/SideCam.h"
#include "world/RaceTrackGenerator.h"
#include "world/SimpleCityGenerator.h"
#include "world/StadiumGenerator.h"

namespace cf {

// The order matters: the city is generated before the truck because the truck's start position
// comes from it, and the mode's settings come last because they act on the truck. The first
// useStadium call finds no truck yet and only stores the reference; initializeActiveTruck repeats
// it so that the truck's cameras get the stadium too.
void RunController::setUp() {
    useStadium(gm_.refs.stadiumGen.get());
    const std::optional<ModeSettings>& mode = gm_.selectedMode();
    if (mode && mode->world == RunWorld::City) citySearchStart();
    initializeActiveTruck();
    if (mode) {
        initializeGameMode(*mode);
    } else {
        // With no mode selected there is no world, intro or countdown, so the driver gets control
        // at once.
        gm_.scene().extension<PhysicsScene>().world().setGravity(vec3(0, gm_.mode().gravity, 0));
        if (auto* driver = onTruck<PlayerDriver>(gm_.activeTruck)) driver->controllable = true;
    }
    if (auto* replay = onTruck<ActionReplay>(gm_.activeTruck); replay && gm_.refs.inputManager)
        replay->timeSlider = gm_.refs.inputManager->replaySlider;
    if (Options* settings = gm_.refs.options.get()) {
        // The settings learn here whether the mode insists on damage, and crash counting stays off
        // until armDamage calls startCountingCrashes at "GO!".
        settings->modeForcesDamage = gm_.mode().damage;
        settings->crashesCount = false;
    }
}

StadiumGenerator* RunController::stadium() const { return stadium_.get(); }

// The stadium's floor is its ground plane at y = 0; roads and the city are open.
std::optional<PlayArea> RunController::playArea() const {
    const RunWorld world = gm_.mode().world;
    const StadiumGenerator* gen = stadium();
    // Returns an empty optional without a stadium, so callers must handle a run with no bounds.
    if (!gen || (world != RunWorld::Stadium && world != RunWorld::TarmacStadium)) return std::nullopt;
    return PlayArea{gen->stadiumXBounds, gen->stadiumZBounds, 0};
}

// The cameras and the weather follow the stadium the run uses.
void RunController::useStadium(StadiumGenerator* gen) {
    // Set even when gen is null, for instance when a fixed stadium has no StadiumGenerator; the
    // users of stadium() therefore check it each time.
    stadium_ = gen;
    if (CameraManager* cams = truckCameras()) cams->stadiumGen = gen;
}

CameraManager* RunController::truckCameras() const {
    GameObject* truck = gm_.activeTruck.get();
    GameObject* cameras = truck ? truck->find("CAMERAS") : nullptr;
    return cameras ? cameras->getComponent<CameraManager>() : nullptr;
}

// Picks the start by hiding blocks of one name in turn, so that each search turns up the next one;
// this relies on find passing over inactive objects. With 20 such blocks, 15 are hidden and the
// 16th gives the start. With 4, all are hidden, the next search finds nothing and the first hidden
// one is used. On failure cityStartPosition keeps its value.
void RunController::citySearchStart() {
    SimpleCityGenerator* generator = gm_.refs.cityGenerator.get();
    if (!generator) {
        Log::warning("city: no city generator in this scene");
        return;
    }
    generator->gameObject().setActive(true);
    generator->Generate();
    constexpr const char* blockName = "CitySector1X1(Clone)";
    std::vector<GameObject*> hidden;
    for (int i = 0; i < 15; ++i) {
        GameObject* block = gm_.scene().find(blockName);
        if (!block) break;
        hidden.push_back(block);
        block->setActive(false);
    }
    GameObject* block = gm_.scene().find(blockName);
    if (!block && !hidden.empty()) block = hidden.front();
    GameObject* startPos = block ? block->find("STARTPOS") : nullptr;
    if (startPos) cityStartPosition = startPos->transform().position();
    else Log::warning("city: no one-cell block with a STARTPOS; the truck starts at the origin");
    // Blocks come back only after the start has been read, and on both outcomes, so the search
    // leaves no holes in the city.
    for (GameObject* b : hidden) b->setActive(true);
}

void RunController::chooseEventWeather() {
    // The upper bound of randomInt is exclusive, so the day time is 0 to 3. Fog is drawn with a
    // chance of 1 in 10, and a flag that is already set stays set. Rain needs fog or a day time
    // other than 0, then a draw of 0, 1 or 2 out of 15, which is 1 in 5. Without rain,
    // rainIntensity keeps its earlier value.
    Random& random = gm_.engine().random();
    Selection& s = selection();
    s.selectedDayTime = random.randomInt(0, 4);
    if (random.randomInt(0, 10) == 2) s.foggy = true;
    if ((s.foggy || s.selectedDayTime != 0) && random.randomInt(0, 15) <= 2) s.rainIntensity = random.randomFloat(0, 1);
}

void RunController::initializeActiveTruck() {
    const int position = gm_.catalogue.positionOf(selection().selectedTruckIndex);
    // An unknown truck id leaves activeTruck untouched; the later steps check for a missing truck
    // rather than stop the set-up.
    if (position < 0) {
        Log::error("run: no truck with id " + std::to_string(selection().selectedTruckIndex) + " in the catalogue");
        return;
    }
    const bool city = gm_.selectedMode() && gm_.selectedMode()->world == RunWorld::City;
    // Outside the city this is a provisional spot: placeInFixedStadium and usePlainFloor move the
    // truck afterwards.
    const vec3 at = city ? cityStartPosition : vec3(0, 2, 11.4f);
    GameObject& truck = gm_.scene().instantiate(*gm_.catalogue.trucks[static_cast<size_t>(position)], at, quat(1, 0, 0, 0));
    gm_.activeTruck = &truck;
    if (auto* controller = truck.getComponent<MonsterTruckController>()) controller->TurnOnOff(true);
    if (auto* tricks = truck.getComponent<TrickDetector>())
        tricks->hud = {gm_.refs.trickText, gm_.refs.trickPointsText, gm_.refs.trickFill};
    if (auto* t = truck.getComponent<TruckManager>()) t->initialize();
    if (InputManager* input = gm_.refs.inputManager.get()) input->activeTruck = &truck;
    // Same stadium as before, but now the truck exists, so its CameraManager receives it.
    useStadium(stadium_.get());
}

void RunController::placeInFixedStadium() {
    // A negative index becomes a huge size_t, so the bounds check below rejects it along with
    // indices past the end.
    const size_t i = static_cast<size_t>(selection().selectedStadiumIndex);
    GameObject* fixed = i < gm_.refs.stadiums.size() ? gm_.refs.stadiums[i].get() : nullptr;
    if (!fixed) {
        Log::error("run: no stadium at position " + std::to_string(selection().selectedStadiumIndex));
        return;
    }
    // From here stadium() means the fixed stadium, so the opponent, the intro and the play area
    // use its bounds and start positions. When the lookup above fails, the earlier generator stays
    // in use.
    useStadium(fixed->getComponent<StadiumGenerator>());
    fixed->setActive(true);
    StadiumGenerator* gen = stadium();
    GameObject* truck = gm_.activeTruck.get();
    if (!gen || !truck) return;
    truck->transform().setPosition(gen->playerStartPosition);
    truck->transform().setEulerAngles(gen->playerStartRotation);
}

// A scene without the hill road or the city still gives the truck ground to drive on: the
// procedural stadium's plain floor, with the truck at its start and its own cameras on.
void RunController::usePlainFloor(const char* world) {
    Log::info(std::string(world) + ": this scene has no world for the mode; the run uses the plain floor");
    StadiumGenerator* gen = stadium();
    if (!gen) return;
    gen->gameObject().setActive(true);
    // The truck is handed over before placePlayerTruck, which takes no argument.
    gen->playerTruck = gm_.activeTruck.get();
    gen->placePlayerTruck();
    if (CameraManager* cams = truckCameras()) cams->initiate();
}

void RunController::buildWorld(const ModeSettings& m) {
    GameObject* truck = gm_.activeTruck.get();
    switch (m.world) {
    case RunWorld::Stadium: {
        const bool procedural = m.runsInGeneratedStadium(selection().selectedStadiumIndex);
        if (!procedural) placeInFixedStadium();
        if (StadiumGenerator* gen = stadium()) {
            gen->playerTruck = truck;
            // The flag must be in place before initiate, which lays the stadium out. It is only
            // raised here, so a mode without a race leaves the generator's own value alone.
            if (m.raceTrack) gen->raceTrack = true;
            gen->gameObject().setActive(true);
            // Only the procedural stadium is laid out; a fixed one is used as it was placed in the
            // scene.
            if (procedural) gen->initiate();
        }
        break;
    }
    case RunWorld::TarmacStadium:
        if (StadiumGenerator* gen = stadium()) {
            gen->playerTruck = truck;
            gen->gameObject().setActive(true);
            gen->tarmacStadium = true;
            gen->initiate();
        }
        break;
    case RunWorld::HillRoad:
        show(gm_.refs.hillclimbGen, true);
        if (GameObject* probe = truck ? truck->find("Reflection Probe") : nullptr) probe->setActive(true);
        // The hill road is seen from the side: the main camera follows the truck from where
        // it stands.
        if (gm_.refs.hillclimbGen) {
            // The truck's own cameras go off so that the main camera's side view is the one in
            // use.
            if (CameraManager* cams = truckCameras()) cams->deactivateAll();
            if (GameObject* camera = gm_.refs.mainCamera.get(); camera && truck) {
                camera->transform().setPosition(truck->transform().position());
                if (auto* side = camera->getComponent<SideCam>()) {
                    side->target = truck;
                    side->setEnabled(true);
                }
            }
        } else {
            usePlainFloor("hill climb");
        }
        // Nothing on a hill road to echo from.
        if (GameObject* sound = truck ? truck->find("SOUND") : nullptr)
            if (auto* reverb = sound->getComponent<AudioReverbZone>()) reverb->setEnabled(false);
        break;
    case RunWorld::City:
        // With a generator there is nothing left to do: setUp built the city before the truck was
        // created.
        if (!gm_.refs.cityGenerator) usePlainFloor("city");
        break;
    }
}

// Applies the mode in dependency order: gravity, world, truck, clock, HUD, opponent, and then the
// intro or countdown. The world comes before the checkpoints because the track belongs to the
// stadium, which buildWorld may replace with a fixed one.
void RunController::initializeGameMode(const ModeSettings& m) {
    const SceneRefs& r = gm_.refs;
    gm_.scene().extension<PhysicsScene>().world().setGravity(vec3(0, m.gravity, 0));
    auto* controller = onTruck<MonsterTruckController>(gm_.activeTruck);
    auto* tricks = onTruck<TrickDetector>(gm_.activeTruck);
    buildWorld(m);
    if (tricks) {
        // A target of zero or less means the mode sets none, and the detector keeps its own.
        if (m.trickPointsTarget > 0) tricks->trickPointsTarget = m.trickPointsTarget;
        tricks->shouldDetect = m.detectTricks;
    }
    if (controller) {
        controller->considerFuel = m.considerFuel;
        controller->pitchTorque = m.pitchTorque;
        // The truck keeps its own multiplier unless the mode itself calls for damage.
        if (m.damage) controller->damageMultiplier = m.damageMultiplier;
        if (StadiumGenerator* gen = stadium(); m.raceTrack && gen && gen->trackGen)
            controller->checkPoints = gen->trackGen->checkPoints;
    }
    // Holds the truck in the vertical plane along z: it can still drive, rise and pitch about x,
    // but cannot drift sideways, yaw or roll.
    if (m.sidePlane)
        if (auto* rb = onTruck<Rigidbody>(gm_.activeTruck))
            rb->body().setFreeze(Freeze::PositionX | Freeze::RotationY | Freeze::RotationZ);
    setText(r.timerTxt, m.clockLabel);
    timerTime = m.clockStart;
    if (!m.steeringControls)
        if (InputManager* input = r.inputManager.get()) {
            for (const ObjectRef* b : {&input->cameraButton, &input->resetButton, &input->turnLeftBTN,
                                       &input->turnRightBTN, &input->replayBTN})
                show(*b, false);
            input->invertBrakePosition();
        }
    if (m.raceTrack)
        for (const ObjectRef& o : r.raceModeStuff) show(o, true);
    // The opponent needs the finished stadium for its start position and checkpoints, so it comes
    // after buildWorld.
    if (m.opponent) instantiateAI();
    if (m.stadiumIntro) startStadiumIntro();
    else startCountdown();
    show(r.trickDash, m.trickDash);
    show(r.smashDash, m.smashDash);
    // The trick texts double as the fuel reading here, starting from a full tank.
    if (m.fuelGauge) {
        setText(r.trickText, "");
        setText(r.trickPointsText, "100%");
    }
}

// Damage follows the settings' switch, and is always on where the mode wants it; the
// opponent's truck takes it only where the mode wants it. It counts from "GO!": the drop
// onto the start line is no crash.
void RunController::armDamage() {
    // When the scene has a settings object it takes over, having been given the mode's wish in
    // setUp. Otherwise either the mode or a stored preference of 1 is enough to turn damage on.
    if (Options* settings = gm_.refs.options.get()) settings->startCountingCrashes();
    else if (auto* controller = onTruck<MonsterTruckController>(gm_.activeTruck))
        controller->setDamage(gm_.mode().damage || gm_.engine().prefs().getInt(keys::shouldDamage) == 1);
    if (auto* opponent = onTruck<MonsterTruckController>(aiTruck)) opponent->setDamage(gm_.mode().damage);
}

// A catalogue truck, maybe the player's own model, driven by its AImodule: along its own
// checkpoints in a race, after the player's truck otherwise. It waits for "GO!".
void RunController::instantiateAI() {
    StadiumGenerator* gen = stadium();
    // Returning here leaves aiTruck as it was; onTruck gives null for an empty reference, so the
    // countdown and armDamage work without an opponent.
    if (!gen || gm_.catalogue.size() == 0) {
        Log::warning("run: no stadium or no catalogue truck for an opponent; driving alone");
        return;
    }
    const ModeSettings& m = gm_.mode();
    const RaceTrackGenerator* track = gen->trackGen.get();
    vec3 position = gen->opponentStartPosition, rotation = gen->opponentStartRotation;
    if (selection().selectedStadiumIndex == 1) {
        // Beside the player, at the start of the mirrored twin of the track.
        const GameObject* player = gm_.activeTruck.get();
        const vec3 p = player ? player->transform().localPosition() : vec3(0);
        // The offset is the track's upper z bound less 20. With the player at z = 10 and a bound
        // of 120, the opponent starts at z = 110.
        position = vec3(p.x, p.y, p.z + (track ? track->stadiumZBounds.y : 0) - 20);
        rotation = vec3(0, 90, 0);
    }
    // Without a race this overrides either position above: halfway from the origin to the upper
    // bounds, so upper bounds of 80 and 60 give x = 40 and z = 30. The rotation chosen above still
    // applies.
    if (!m.raceTrack)
        position = vec3(gen->stadiumXBounds.y * 0.5f, 1, gen->stadiumZBounds.y * 0.5f);
    const int pick = gm_.engine().random().randomInt(0, gm_.catalogue.size());
    GameObject& truck = gm_.scene().instantiate(*gm_.catalogue.trucks[static_cast<size_t>(pick)],
                                                position, fromEuler(rotation));
    aiTruck = &truck;
    auto* controller = truck.getComponent<MonsterTruckController>();
    auto* ai = truck.getComponent<AImodule>();
    if (!controller || !ai) {
        Log::error("run: the opponent's truck " + truck.name +
                   " has no MonsterTruckController or AImodule");
        return;
    }
    // Checkpoints or the demolition target are set before ai->initiate() is called below.
    if (m.raceTrack && track) controller->checkPoints = track->checkPointsOpponent;
    if (!m.raceTrack) {
        ai->demolitionMode = true;
        ai->targetDemolitionObject = gm_.activeTruck;
    }
    if (m.damage) controller->damageMultiplier = m.opponentDamageMultiplier;
    ai->initiate();
    // The opponent's prefab may bring its own cameras; they are switched off so the view stays
    // with the player.
    if (GameObject* cameras = truck.find("CAMERAS"))
        if (auto* cams = cameras->getComponent<CameraManager>()) cams->deactivateAll();
    controller->TurnOnOff(true);
    if (auto* identity = truck.getComponent<TruckManager>()) identity->initialize();
}

void RunController::startStadiumIntro() { gm_.startRoutine(StadiumIntro()); }

void RunController::startCountdown() {
    // The driver is locked here and released by Countdown at "GO!". Both initializeGameMode and
    // StadiumIntro start the count through this method, so the lock applies either way.
    if (auto* driver = onTruck<PlayerDriver>(gm_.activeTruck)) driver->controllable = false;
    gm_.startRoutine(Countdown());
}

Routine RunController::StadiumIntro() {
    const SceneRefs& r = gm_.refs;
    if (CameraManager* cams = truckCameras()) cams->deactivateAll();
    StadiumGenerator* gen = stadium();
    const vec2 xb = gen ? gen->stadiumXBounds : vec2(0);
    const vec2 zb = gen ? gen->stadiumZBounds : vec2(0);
    // Starts the camera 7 above the ground and 16 in from the lower corner: with lower bounds of
    // -80 it stands at x = -64, z = -64. Without a stadium the bounds count as 0.
    if (GameObject* camera = r.mainCamera.get()) camera->transform().setPosition(vec3(xb.x + 16, 7, zb.x + 16));
    show(r.preGameplayCanvas, true);
    show(r.gameplayCanvas, false);
    if (GameObject* intro = r.preGameplayCanvas.get())
        if (GameObject* title = intro->find("StadiumName"))
            if (auto* text = title->getComponent<Text>()) {
                const size_t i = static_cast<size_t>(selection().selectedStadiumIndex);
                const std::string& modeTitle = gm_.mode().introTitle;
                // The mode's own title wins, then the stadium's name; an index past the list gives
                // an empty title.
                text->setText(!modeTitle.empty()              ? modeTitle
                              : i < r.stadiumNames.size() ? r.stadiumNames[i]
                                                          : "");
            }
    stadiumIntro = true;
    for (int i = 0; i < 3; ++i) {
        // The stadium is looked up again on every pass because it may have gone during the
        // one-second wait.
        if ((gen = stadium())) gen->playSparcles();
        co_await wait(1);
    }
    // A run can end before it starts (a wreck, or the end called from outside): then the
    // results stay up and the truck stays parked.
    if (ended) co_return;
    if (CameraManager* cams = truckCameras()) cams->activateCurrentCam();
    show(r.preGameplayCanvas, false);
    show(r.gameplayCanvas, true);
    stadiumIntro = false;
    if (auto* tricks = onTruck<TrickDetector>(gm_.activeTruck)) tricks->initialize();
    // The countdown starts only once the gameplay canvas is back, since its numbers belong to the
    // run's HUD.
    startCountdown();
    if (auto* replay = onTruck<ActionReplay>(gm_.activeTruck)) replay->shouldRecord = true;
    if (CameraManager* cams = truckCameras()) cams->initiate();
    if (auto* replay = onTruck<ActionReplay>(aiTruck)) replay->shouldRecord = true;
}

// Shows each number for a second. From 3 it shows 3, 2 and 1, so "GO!" comes after three seconds.
// countdownTime itself is counted down and ends at 0, so another count would need it set again.
Routine RunController::Countdown() {
    const SceneRefs& r = gm_.refs;
    setText(r.countdownText, std::to_string(countdownTime));
    co_await wait(1);
    while (--countdownTime > 0) {
        setText(r.countdownText, std::to_string(countdownTime));
        co_await wait(1);
    }
    // If the run ended during the count, the clock never starts and the driver stays locked.
    if (ended) co_return;
    setText(r.countdownText, "GO!");
    started = true;
    countdownFinished = true;
    if (auto* driver = onTruck<PlayerDriver>(gm_.activeTruck)) driver->controllable = true;
    armDamage();
    // The opponent's AI is woken in the same step as the player's controls, so neither gets a head
    // start.
    if (auto* opponent = onTruck<AImodule>(aiTruck)) opponent->active = true;
    // On the wall clock: a slow frame (a heavy night scene) must not hold "GO!" up for seconds.
    Text* go = r.countdownText.get();
    // The text's own opacity is kept so it can be restored after the fade.
    const float opaque = go ? go->color.a : 1;
    // Opacity falls linearly: with a fade of 0.8 s, half is left after 0.4 s. A fade time of 0
    // skips the loop, so nothing is divided by zero.
    for (float shown = 0; go && shown < r.goFadeSeconds; shown += gm_.scene().time().unscaledDeltaTime) {
        go->color.a = opaque * (1 - shown / r.goFadeSeconds);
        co_await nextFrame();
        // Fetched again after each frame, because the text may disappear while the routine is
        // suspended.
        go = r.countdownText.get();
    }
    if (go) {
        // Hidden before its opacity is restored, so "GO!" does not flash up again.
        go->gameObject().setActive(false);
        go->color.a = opaque;
    }
}

} // namespace cf
