// A run in the gameplay scene: the mode's set-up, the stadium intro and countdown, the run
// clock, the end of the run, the smash counters and the replay screen.
#include "flow/GameManager.h"

#include "common/GameMode.h"
#include "engine/components/AudioReverbZone.h"
#include "engine/components/LensBlur.h"
#include "engine/components/PhysicsScene.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"
#include "truck/MonsterTruckController.h"
#include "truck/TrickDetector.h"
#include "truck/TruckManager.h"
#include "ui/ActionReplay.h"
#include "ui/CameraManager.h"
#include "ui/HighscoreTable.h"
#include "ui/InputManager.h"
#include "world/RaceTrackGenerator.h"
#include "world/StadiumGenerator.h"

#include <cmath>
#include <cstdio>

namespace cf {
namespace {

// An empty reference is skipped, so callers can pass objects that a scene may not have.
void show(const ObjectRef& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

void setText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->setText(text);
}

// m:ss-style fields: truncated towards zero, at least two digits, a minus sign in front.
std::string twoDigits(int v) {
    char buffer[16];
    // abs() removes the sign and the format puts it back in front: -5 gives "-05", 7 gives "07"
    // and 123 stays "123".
    std::snprintf(buffer, sizeof buffer, v < 0 ? "-%02d" : "%02d", std::abs(v));
    return buffer;
}

} // namespace

// Looked up afresh on each call through the active truck's "CAMERAS" child. The result is null
// without a truck, that child or its component, so callers test it before use.
CameraManager* GameManager::truckCameras() const {
    GameObject* truck = activeTruck.get();
    GameObject* cameras = truck ? truck->find("CAMERAS") : nullptr;
    return cameras ? cameras->getComponent<CameraManager>() : nullptr;
}

LensBlur* GameManager::lensBlur() const {
    GameObject* camera = mainCamera.get();
    return camera ? camera->getComponent<LensBlur>() : nullptr;
}

void GameManager::initializeActiveTruck() {
    const int position = getTruckListIndexFromTruckIndex(selectedTruckIndex);
    // The selected id is not a position in `trucks`; it has to be translated first. A negative
    // position means the id is unknown: no truck is created, and the rest of the set-up has to
    // cope with an empty activeTruck.
    if (position < 0) {
        Log::error("run: no truck with id " + std::to_string(selectedTruckIndex) + " in the catalogue");
        return;
    }
    const vec3 at = gameMode == City ? cityStartPosition : vec3(0, 2, 11.4f);
    GameObject& truck = scene().instantiate(*trucks[static_cast<size_t>(position)], at, quat(1, 0, 0, 0));
    activeTruck = &truck;
    if (auto* controller = truck.getComponent<MonsterTruckController>()) controller->TurnOnOff(true);
    if (auto* tricks = truck.getComponent<TrickDetector>()) tricks->gameManager = this;
    if (auto* t = truck.getComponent<TruckManager>()) t->initialize();
    if (InputManager* input = inputManager.get()) input->activeTruck = &truck;
}

// Swaps the chosen fixed stadium in for the editor-set one and moves the truck to its start. The
// caller must already have created the truck, and must read stadiumGen again afterwards because
// this may change it.
void GameManager::placeInFixedStadium() {
    const size_t i = static_cast<size_t>(selectedStadiumIndex);
    // A negative index becomes a huge size_t in the cast, so the one bounds test rejects it as
    // well.
    GameObject* stadium = i < stadiums.size() ? stadiums[i].get() : nullptr;
    if (!stadium) {
        Log::error("run: no stadium at position " + std::to_string(selectedStadiumIndex));
        return;
    }
    // From here on the intro bounds, the checkpoints and the best time come from the chosen
    // stadium. After the error return above, stadiumGen still refers to the earlier one.
    stadiumGen = stadium->getComponent<StadiumGenerator>();
    stadium->setActive(true);
    StadiumGenerator* gen = stadiumGen.get();
    GameObject* truck = activeTruck.get();
    if (!gen || !truck) return;
    truck->transform().setPosition(gen->playerStartPosition);
    truck->transform().setEulerAngles(gen->playerStartRotation);
}

// A scene without the hill road or the city still gives the truck ground to drive on: the
// procedural stadium's plain floor, with the truck at its start and its own cameras on.
void GameManager::usePlainFloor(const char* mode) {
    Log::info(std::string(mode) + ": this scene has no world for the mode; the run uses the plain floor");
    StadiumGenerator* gen = stadiumGen.get();
    if (!gen) return;
    gen->gameObject().setActive(true);
    // The generator places whatever playerTruck refers to, so it is set before placePlayerTruck().
    // initiate() is not called on the generator here.
    gen->playerTruck = activeTruck.get();
    gen->placePlayerTruck();
    if (CameraManager* cams = truckCameras()) cams->initiate();
}

// The procedural stadium (the editor-set stadiumGen) on a tarmac floor, whatever stadium was
// chosen.
void GameManager::buildTarmacStadium(const char* label, float clock) {
    // The truck, the activation and the tarmac flag all come before initiate(), so that they are
    // in place when the stadium is built. Without a generator the label, clock and trick detection
    // are still set.
    if (StadiumGenerator* gen = stadiumGen.get()) {
        gen->playerTruck = activeTruck.get();
        gen->gameObject().setActive(true);
        gen->tarmacStadium = true;
        gen->initiate();
    }
    setText(timerTxt, label);
    timerTime = clock;
    if (auto* tricks = onTruck<TrickDetector>(activeTruck)) tricks->shouldDetect = true;
}

// Sets up the world, the clock and the panels for gameMode, then starts the intro or the
// countdown. It works on activeTruck, so initializeActiveTruck() has to run first; a missing truck
// or component only skips the steps that need it.
void GameManager::initializeGameMode() {
    // The starting gravity for each mode; the hill climb case replaces it with a weaker one
    // further down.
    scene().extension<PhysicsScene>().world().setGravity(vec3(0, -13, 0));
    auto* controller = onTruck<MonsterTruckController>(activeTruck);
    auto* tricks = onTruck<TrickDetector>(activeTruck);
    StadiumGenerator* gen = nullptr;
    auto clock = [this](const char* label, float value) {
        setText(timerTxt, label);
        timerTime = value;
    };
    switch (gameMode) {
    case Freestyle:
        // Position 1 stands for the procedural stadium, which initiate() builds below. Other
        // positions use a ready-made stadium, which is placed but not initiated here.
        if (selectedStadiumIndex != 1) placeInFixedStadium();
        // Read only after placeInFixedStadium(), which may have pointed stadiumGen at another
        // stadium.
        if ((gen = stadiumGen.get())) {
            gen->playerTruck = activeTruck.get();
            gen->gameObject().setActive(true);
            if (selectedStadiumIndex == 1) gen->initiate();
        }
        if (tricks) {
            tricks->trickPointsTarget = 1000;
            tricks->shouldDetect = true;
        }
        // The label is fixed text until the clock runs. The first tick takes 60 to about 59.98,
        // which the formatter shows as "00:59".
        clock("00:60", 60);
        startStadiumIntro();
        break;
    case HillClimb: {
        show(hillclimbGen, true);
        GameObject* truck = activeTruck.get();
        if (GameObject* probe = truck ? truck->find("Reflection Probe") : nullptr) probe->setActive(true);
        // The hill road brings the side camera, which follows the truck from the main
        // camera's place.
        if (hillclimbGen) {
            if (CameraManager* cams = truckCameras()) cams->deactivateAll();
            if (GameObject* camera = mainCamera.get(); camera && truck) camera->transform().setPosition(truck->transform().position());
        } else {
            usePlainFloor("hill climb");
        }
        // With sideways movement, yaw and roll frozen, the truck can still move up and forward and
        // pitch about the x axis, which keeps it on a road along z.
        if (auto* rb = onTruck<Rigidbody>(activeTruck)) rb->body().setFreeze(Freeze::PositionX | Freeze::RotationY | Freeze::RotationZ);
        if (controller) controller->considerFuel = true;
        if (tricks) tricks->shouldDetect = false;
        setText(timerTxt, "0m");
        if (InputManager* input = inputManager.get()) {
            for (const ObjectRef* b : {&input->cameraButton, &input->resetButton, &input->turnLeftBTN,
                                       &input->turnRightBTN, &input->replayBTN})
                show(*b, false);
            input->invertBrakePosition();
        }
        if (GameObject* sound = truck ? truck->find("SOUND") : nullptr)
            if (auto* reverb = sound->getComponent<AudioReverbZone>()) reverb->setEnabled(false);
        // Replaces the -13 set at the top of this function, so it has to come after that line.
        scene().extension<PhysicsScene>().world().setGravity(vec3(0, -9, 0));
        startCountdown();
        show(trickDash, true);
        setText(trickText, "");
        // Hill climb uses the trick panel as its fuel gauge; fixedUpdate() overwrites this text
        // with the real amount.
        setText(trickPointsText, "100%");
        break;
    }
    case Race:
        if (selectedStadiumIndex != 1) placeInFixedStadium();
        if ((gen = stadiumGen.get())) {
            gen->playerTruck = activeTruck.get();
            // Set before initiate(), so the flag is already there when the procedural stadium is
            // built.
            gen->raceTrack = true;
            if (selectedStadiumIndex == 1) {
                gen->gameObject().setActive(true);
                gen->initiate();
            }
        }
        if (tricks) tricks->shouldDetect = false;
        // The checkpoints are copied to the truck after the stadium has been initiated or placed,
        // since they belong to its track generator. Without a track the controller keeps the list
        // it had.
        if (controller && gen && gen->trackGen) controller->checkPoints = gen->trackGen->checkPoints;
        for (const ObjectRef& o : raceModeStuff) show(o, true);
        clock("00:00", 0);
        instantiateAI();
        startStadiumIntro();
        break;
    case SmashAttack:
        buildTarmacStadium("00:40", 40);
        startStadiumIntro();
        // The smash counters take the place of the trick panel in this mode, so the shared hiding
        // at the end leaves it out.
        show(trickDash, false);
        show(smashDash, true);
        break;
    case DemolitionDerby:
        buildTarmacStadium("00:00", 0);
        if (controller) {
            controller->shouldDamage = true;
            controller->damageMultiplier = 2.5f;
        }
        instantiateAI();
        startStadiumIntro();
        break;
    case City:
        if (!cityGenerator) usePlainFloor("city");
        if (tricks) tricks->shouldDetect = false;
        clock("00:00", 0);
        startCountdown();
        break;
    default:
        // An unlisted mode gets no intro or countdown, so the truck is made drivable at once;
        // otherwise nothing here would hand over control.
        if (controller) controller->controllable = true;
        return;
    }
    if (gameMode == Race || gameMode == DemolitionDerby || gameMode == City) show(trickDash, false);
}

// The opponent's truck and its driver come with the opponent; the run goes on without one.
void GameManager::instantiateAI() { Log::info("run: no opponent driver yet, driving alone"); }

void GameManager::startStadiumIntro() { startRoutine(StadiumIntro()); }

void GameManager::startCountdown() {
    // The controls are locked here and given back by Countdown() at "GO!".
    if (auto* controller = onTruck<MonsterTruckController>(activeTruck)) controller->controllable = false;
    startRoutine(Countdown());
}

// Shows the stadium for three one-second waits, then switches to the truck's view and hands over
// to the countdown. References are looked up again after the waits, because objects may have
// changed in the meantime.
Routine GameManager::StadiumIntro() {
    if (CameraManager* cams = truckCameras()) cams->deactivateAll();
    StadiumGenerator* gen = stadiumGen.get();
    const vec2 xb = gen ? gen->stadiumXBounds : vec2(0);
    const vec2 zb = gen ? gen->stadiumZBounds : vec2(0);
    // The camera starts in the corner at the low z bound; flyIntroCamera() then takes it towards
    // the high z bound at the same x and height.
    if (GameObject* camera = mainCamera.get()) camera->transform().setPosition(vec3(xb.x + 16, 7, zb.x + 16));
    show(preGameplayCanvas, true);
    show(gameplayCanvas, false);
    if (GameObject* intro = preGameplayCanvas.get())
        if (GameObject* title = intro->find("StadiumName"))
            if (auto* text = title->getComponent<Text>()) {
                // The index is only used for modes without a fixed title. One that is out of range
                // gives an empty title instead of reading past stadiumNames.
                const size_t i = static_cast<size_t>(selectedStadiumIndex);
                text->setText(gameMode == SmashAttack       ? "Smash Attack"
                              : gameMode == DemolitionDerby ? "Demolition Derby"
                              : i < stadiumNames.size()     ? stadiumNames[i]
                                                            : "");
            }
    // While this is true, update() moves the intro camera every frame, alongside the waits below.
    stadiumIntro = true;
    for (int i = 0; i < 3; ++i) {
        if ((gen = stadiumGen.get())) gen->playSparcles();
        co_await wait(1);
    }
    // A run can end before it starts (a wreck, or the end called from outside): then the
    // results stay up and the truck stays parked.
    if (ended) co_return;
    if (CameraManager* cams = truckCameras()) cams->activateCurrentCam();
    show(preGameplayCanvas, false);
    show(gameplayCanvas, true);
    // Stops the glide before the truck is handed to the countdown.
    stadiumIntro = false;
    if (auto* tricks = onTruck<TrickDetector>(activeTruck)) tricks->initialize();
    startCountdown();
    // Recording begins along with the countdown, so the replay also holds the seconds before
    // "GO!".
    if (auto* replay = onTruck<ActionReplay>(activeTruck)) replay->shouldRecord = true;
    if (CameraManager* cams = truckCameras()) cams->initiate();
    if (auto* replay = onTruck<ActionReplay>(aiTruck)) replay->shouldRecord = true;
}

// Counts countdownTime itself down to zero. Starting at 3 it shows 3, 2 and 1 for a second each,
// then "GO!". The member is left at 0, so another countdown needs it set again.
Routine GameManager::Countdown() {
    setText(countdownText, std::to_string(countdownTime));
    co_await wait(1);
    while (--countdownTime > 0) {
        setText(countdownText, std::to_string(countdownTime));
        co_await wait(1);
    }
    // The run may have ended during the waits. Leaving here keeps the clock stopped and the truck
    // locked behind the results.
    if (ended) co_return;
    setText(countdownText, "GO!");
    // This lets StopWatchCalcul() advance the clock, in the same step that gives the player the
    // controls.
    started = true;
    countdownFinished = true;
    if (auto* controller = onTruck<MonsterTruckController>(activeTruck)) controller->controllable = true;
    co_await wait(1);
    if (Text* t = countdownText.get()) t->gameObject().setActive(false);
}

void GameManager::update() {
    // The clock and the intro camera belong to the gameplay scene, so other scenes skip both.
    if (scene().buildIndex() != gameplayScene) return;
    StopWatchCalcul();
    if (stadiumIntro) flyIntroCamera();
}

// A slow glide along the stands; it covers the same distance per frame at any frame rate.
void GameManager::flyIntroCamera() {
    GameObject* camera = mainCamera.get();
    StadiumGenerator* gen = stadiumGen.get();
    if (!camera) return;
    const vec2 xb = gen ? gen->stadiumXBounds : vec2(0);
    const vec2 zb = gen ? gen->stadiumZBounds : vec2(0);
    Transform& t = camera->transform();
    const vec3 target(xb.x + 16, 7, zb.y + 16);
    const vec3 to = target - t.position();
    const float d = glm::length(to);
    // Within one step of the target the camera snaps onto it. This prevents overshooting and also
    // avoids dividing by zero once d is 0.
    t.setPosition(d <= 0.04f ? target : t.position() + to / d * 0.04f);
    const vec3 centre(0.5f * (xb.x + xb.y), 0, 0.5f * (zb.x + zb.y));
    t.setRotation(lookRotation(t.position(), centre));
}

// Only hill climb has a fuel gauge. fuelAmount is treated as a percentage: 37.6 is shown as "38%"
// and fills 0.376 of the bar.
void GameManager::fixedUpdate() {
    if (gameMode != HillClimb) return;
    auto* controller = onTruck<MonsterTruckController>(activeTruck);
    if (!controller) return;
    setText(trickPointsText, std::to_string(static_cast<int>(std::lround(controller->fuelAmount))) + "%");
    if (Image* fill = trickFill.get()) fill->fillAmount = controller->fuelAmount / 100;
}

void GameManager::StopWatchCalcul() {
    if (!started) return;
    const float dt = scene().time().deltaTime;
    // Freestyle and smash attack count down to zero; the other modes add up the time driven.
    timerTime += gameMode == Freestyle || gameMode == SmashAttack ? -dt : dt;
    if (gameMode != HillClimb) {
        setText(timerTxt, returnTimeSecFormat(timerTime));
    } else if (GameObject* truck = activeTruck.get()) {
        // Distance is measured along z from 10, so a truck at z = 110 shows "100m". The clock
        // still advances underneath but is not displayed.
        setText(timerTxt, std::to_string(static_cast<long>(std::lround(truck->transform().position().z - 10))) + "m");
    }
    // A countdown may step past zero: 0.01 s left and a 0.016 s frame give -0.006. That still
    // reads "00:00", because the fields are truncated, and it ends the run.
    if (timerTime <= 0 && !ended) {
        started = false;
        startEndRoutine();
    }
}

// Minutes and seconds are truncated, not rounded: 75.9 gives "01:15".
std::string GameManager::returnTimeSecFormat(float time) {
    const int m = static_cast<int>(time / 60);
    const int s = static_cast<int>(std::fmod(time, 60.0f));
    return twoDigits(m) + ":" + twoDigits(s);
}

std::string GameManager::returnTimeMilliFormat(float time) {
    const int m = static_cast<int>(time / 60);
    const int s = static_cast<int>(std::fmod(time, 60.0f));
    // The last field is hundredths of a second, so 75.25 gives 7525 hundredths and the text
    // "01:15:25".
    const int h = static_cast<int>(std::fmod(time * 100, 100.0f));
    return twoDigits(m) + ":" + twoDigits(s) + ":" + twoDigits(h);
}

// The clock, the last smashed block or an outside caller can end the run. The `ended` guard makes
// only the first of them count, so the results are built and the reward paid once.
void GameManager::startEndRoutine() {
    if (ended) return;
    // The engine's time scale is shared, so everything that runs on scaled time slows down, not
    // just the truck.
    engine().time().timeScale = 0.3f;
    started = false;
    if (auto* tricks = onTruck<TrickDetector>(activeTruck)) tricks->shouldDetect = false;
    show(gameplayCanvas, false);
    show(postGameplayCanvas, true);
    HighscoreTable* table = tableScript.get();
    if (table) {
        switch (gameMode) {
        case Freestyle:
        case SmashAttack: table->scoreType = 1, table->orderType = 1; break;
        case HillClimb: table->scoreType = 0, table->orderType = 1; break;
        case Race: table->scoreType = 0, table->orderType = 0; break;
        // Modes not listed keep the score and order types the table already has.
        default: break;
        }
        if (auto* controller = onTruck<MonsterTruckController>(activeTruck))
            table->collectedCredits = controller->collectedCredits;
        if (StadiumGenerator* gen = stadiumGen.get()) table->bestTime = gen->bestTime;
        // The credits and best time are handed over first, so the table has them when the
        // opponents' times and the rows are made.
        table->createOpponentTimes();
        table->CreateTable();
        if (isInEvent) table->tableCounter = 2;
        else table->rewardPlayer();
    }
    if (LensBlur* blur = lensBlur()) blur->setEnabled(true);
    // An intro or countdown still waiting checks this flag when it resumes, and stops instead of
    // handing the truck back.
    ended = true;
    if (StadiumGenerator* gen = stadiumGen.get(); gen && gen->trackGen) {
        for (Transform* t : gen->trackGen->checkPoints) t->gameObject().setActive(false);
        for (Transform* t : gen->trackGen->checkPointsOpponent) t->gameObject().setActive(false);
    }
    // Hill climb ends here, without the delayed replay or the camera change below.
    if (gameMode == HillClimb) return;
    startRoutine(endReplayDelay());
    if (gameMode == Freestyle || gameMode == Race || gameMode == SmashAttack) {
        // Without border cameras the view stays on the truck camera the player chose.
        if (CameraManager* cams = truckCameras(); cams && cams->hasBorderStop() && cams->currentCamIndex <= 6) {
            // Steps the camera until it reaches index 5, with a limit on the calls in case it is
            // never reached. From index 2 at most 7 - 2 = 5 calls are made, from index 6 just one.
            const int calls = 7 - cams->currentCamIndex;
            for (int i = 0; i < calls && cams->currentCamIndex != 5; ++i) cams->cameraSelector(false);
        }
    }
}

// Starts the replay behind the results after a one-second wait. enterExitReplay(true) switches the
// blur off, so it is switched on again here, unless the replay screen has been opened meanwhile
// and needs a clear view.
Routine GameManager::endReplayDelay() {
    co_await wait(1);
    enterExitReplay(true);
    if (LensBlur* blur = lensBlur()) {
        blur->Area = 20;
        blur->Offset = 1;
        if (!isInReplayCanvas) blur->setEnabled(true);
    }
}

void GameManager::enterExitReplay(bool enter) {
    if (auto* replay = onTruck<ActionReplay>(activeTruck)) enter ? replay->enterReplayMode() : replay->exitReplayMode();
    // The blur is the opposite of the replay state: off on entering, on again after leaving.
    if (LensBlur* blur = lensBlur()) blur->setEnabled(!enter);
    if (auto* replay = onTruck<ActionReplay>(aiTruck)) enter ? replay->enterReplayMode() : replay->exitReplayMode();
}

void GameManager::enterReplayCanvas() {
    isInReplayCanvas = true;
    // Puts an intact box back at each recorded place. The loop stops at the shorter of the two
    // lists, so every position used has its rotation.
    if (smashBoxIntact)
        for (size_t i = 0; i < smashedBlockPosition.size() && i < smashedBlockRotation.size(); ++i)
            scene().instantiate(*smashBoxIntact, smashedBlockPosition[i], fromEuler(smashedBlockRotation[i]));
    // Emptied even when nothing was spawned, so opening the screen again does not place the same
    // boxes twice.
    smashedBlockPosition.clear();
    smashedBlockRotation.clear();
}

void GameManager::exitReplayCanvas() {
    if (LensBlur* blur = lensBlur()) {
        blur->Area = 20;
        blur->Offset = 1;
        // Leaving the replay screen brings the results back into view, so their blur returns with
        // the same settings as in endReplayDelay().
        blur->setEnabled(true);
    }
    isInReplayCanvas = false;
}

// Raises the total that addSmashedBlockCount() compares against, so blocks have to be counted here
// before the last one is smashed.
void GameManager::addSmashBlockCount() {
    ++complessiveSmashBoxes;
    setText(complessiveSmashBoxesTXT, std::to_string(complessiveSmashBoxes));
}

void GameManager::addSmashedBlockCount() {
    ++destroiedSmashBoxes;
    // The slash leads on to the total, which has its own label: 5 of 12 reads "5/" beside "12".
    setText(destroiedSmashBoxesTXT, std::to_string(destroiedSmashBoxes) + "/");
    // With 12 blocks counted, the twelfth smash ends the run, even with time left on the clock.
    if (destroiedSmashBoxes == complessiveSmashBoxes) startEndRoutine();
}

void GameManager::setTimeScale(float i) { engine().time().timeScale = i; }

} // namespace cf
