// The run clock, what ends a run, the smash counters and the replay screen.
#include "flow/RunController.h"

#include "common/ModeSettings.h"
#include "common/Selection.h"
#include "engine/components/LensBlur.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"
#include "flow/GameManager.h"
#include "ui/SceneEdits.h"
#include "truck/MonsterTruckController.h"
#include "truck/TrickDetector.h"
#include "ui/ActionReplay.h"
#include "ui/CameraManager.h"
#include "ui/HighscoreTable.h"
#include "world/RaceTrackGenerator.h"
#include "world/StadiumGenerator.h"

#include <cmath>
#include <cstdio>

namespace cf {
namespace {

// m:ss-style fields: truncated towards zero, at least two digits, a minus sign in front.
std::string twoDigits(int v) {
    char buffer[16];
    // The sign is taken off before padding and written by the format, so -5 becomes "-05" and not
    // "-5".
    std::snprintf(buffer, sizeof buffer, v < 0 ? "-%02d" : "%02d", std::abs(v));
    return buffer;
}

} // namespace

// Null when there is no main camera or it has no blur; every use in this class checks for that.
LensBlur* RunController::lensBlur() const {
    GameObject* camera = gm_.refs.mainCamera.get();
    return camera ? camera->getComponent<LensBlur>() : nullptr;
}

void RunController::update() {
    // Outside the gameplay scene there is no run, so the clock, the intro camera and the speed
    // label are left alone.
    if (gm_.scene().buildIndex() != GameManager::gameplayScene) return;
    StopWatchCalcul();
    if (stadiumIntro) flyIntroCamera();
    showSpeed();
}

void RunController::showSpeed() const {
    Text* label = gm_.refs.speedometerText.get();
    const auto* controller = onTruck<MonsterTruckController>(gm_.activeTruck);
    if (!label || !controller) return;
    // Speed is converted from metres per second with the factor 3.6. The absolute value keeps
    // reversing positive: -10 shows "36 km/h".
    label->setText(std::to_string(std::lround(std::abs(controller->speed) * 3.6f)) + " km/h");
}

// A slow glide along the stands; it covers the same distance per frame at any frame rate.
void RunController::flyIntroCamera() {
    GameObject* camera = gm_.refs.mainCamera.get();
    StadiumGenerator* gen = stadium();
    if (!camera) return;
    const vec2 xb = gen ? gen->stadiumXBounds : vec2(0);
    const vec2 zb = gen ? gen->stadiumZBounds : vec2(0);
    Transform& t = camera->transform();
    const vec3 target(xb.x + 16, 7, zb.y + 16);
    const vec3 to = target - t.position();
    const float d = glm::length(to);
    // The last step lands exactly on the target, which also avoids dividing by a zero distance.
    t.setPosition(d <= 0.04f ? target : t.position() + to / d * 0.04f);
    const vec3 centre(0.5f * (xb.x + xb.y), 0, 0.5f * (zb.x + zb.y));
    t.setRotation(lookRotation(t.position(), centre));
}

void RunController::fixedUpdate() {
    // The gauge shares the trick panel's label and fill image, so modes without fuelGauge must not
    // write to them.
    if (!gm_.mode().fuelGauge) return;
    auto* controller = onTruck<MonsterTruckController>(gm_.activeTruck);
    if (!controller) return;
    setText(gm_.refs.trickPointsText, std::to_string(static_cast<int>(std::lround(controller->fuelAmount))) + "%");
    if (Image* fill = gm_.refs.trickFill.get()) fill->fillAmount = controller->fuelAmount / 100;
}

void RunController::StopWatchCalcul() {
    if (!started) return;
    // A replay shown during the run holds the clock; the run goes on from there after it.
    if (const auto* replay = onTruck<ActionReplay>(gm_.activeTruck); replay && replay->isInReplayMode) return;
    const ModeSettings& m = gm_.mode();
    const float dt = gm_.scene().time().deltaTime;
    // The mode settings decide the direction, the display and the ending separately, so a clock
    // can count down or show distance without ending the run.
    timerTime += m.clockCountsDown ? -dt : dt;
    if (!m.clockShowsDistance) {
        setText(gm_.refs.timerTxt, returnTimeSecFormat(timerTime));
    } else if (GameObject* truck = gm_.activeTruck.get()) {
        // z = 10 counts as zero metres, so a truck at z = 60 shows "50m".
        setText(gm_.refs.timerTxt, std::to_string(static_cast<long>(std::lround(truck->transform().position().z - 10))) + "m");
    }
    // Only modes with endsOnClock stop at zero, so a clock that counts up from 0 is not taken for
    // one that has run out.
    if (m.endsOnClock && timerTime <= 0 && !ended) {
        started = false;
        startEndRoutine();
    }
}

std::string RunController::returnTimeSecFormat(float time) {
    const int m = static_cast<int>(time / 60);
    const int s = static_cast<int>(std::fmod(time, 60.0f));
    return twoDigits(m) + ":" + twoDigits(s);
}

std::string RunController::returnTimeMilliFormat(float time) {
    const int m = static_cast<int>(time / 60);
    const int s = static_cast<int>(std::fmod(time, 60.0f));
    // Hundredths are cut off, not rounded: 9.5 s gives "00:09:50".
    const int h = static_cast<int>(std::fmod(time * 100, 100.0f));
    return twoDigits(m) + ":" + twoDigits(s) + ":" + twoDigits(h);
}

// Trucks report what happened to them, and the mode settings decide whether it ends the run. The
// player is recognised by object address. Repeated reports do no harm, because startEndRoutine()
// ignores calls after the first.
void RunController::truckReported(const GameObject& truck, TruckEvent event) {
    const ModeSettings& m = gm_.mode();
    const bool player = &truck == gm_.activeTruck.get();
    switch (event) {
    case TruckEvent::OutOfFuel: if (player && m.endsOnFuelOut) startEndRoutine(); break;
    case TruckEvent::TippedOver: if (player && m.endsOnTipOver) startEndRoutine(); break;
    // Either truck wrecked ends a derby.
    case TruckEvent::Wrecked: if (m.endsOnWreck) startEndRoutine(); break;
    // The opponent stops at its last checkpoint; the player's ends the run.
    case TruckEvent::LastCheckpoint: if (player && m.endsOnLastCheckpoint) startEndRoutine(); break;
    }
}

// Gives the player's result as one number, whatever the mode scores by. A missing truck or trick
// detector counts as 0 with a warning, so the results can still be built.
float RunController::playerResult(ResultScore kind) const {
    GameObject* truck = gm_.activeTruck.get();
    switch (kind) {
    case ResultScore::TrickPoints: {
        const TrickDetector* tricks = truck ? truck->getComponent<TrickDetector>() : nullptr;
        if (!tricks) Log::warning("results: the player's truck has no TrickDetector; its points count as 0");
        return tricks ? static_cast<float>(tricks->trickPoints) : 0;
    }
    case ResultScore::SmashedBlocks: return static_cast<float>(destroiedSmashBoxes);
    case ResultScore::ClockTime: return timerTime;
    case ResultScore::Distance:
        if (!truck) Log::warning("results: no player truck; the distance counts as 0");
        return truck ? truck->transform().position().z : 0;
    case ResultScore::None: break;
    }
    return 0;
}

void RunController::addClockSeconds(float seconds) {
    // This gives more time in a mode that counts down, but adds to the elapsed time in one that
    // counts up.
    timerTime += seconds;
    if (Text* clock = gm_.refs.timerTxt.get()) clock->color = vec4(0, 1, 0, 1);
}

void RunController::awardTrickPoints(int points, const std::string& label) {
    auto* tricks = onTruck<TrickDetector>(gm_.activeTruck);
    if (!tricks) return;
    // Points add up, while the label replaces the text shown before.
    tricks->trickPoints += points;
    if (Text* shown = tricks->trickText.get()) shown->setText(label);
}

// The results for the mode: the opponents drawn, the table built, and the reward paid
// outside career events.
void RunController::scoreResults() {
    HighscoreTable* table = gm_.refs.tableScript.get();
    // Without a table nothing is scored and no reward is paid, but the run still ends normally.
    if (!table) return;
    const ModeSettings& m = gm_.mode();
    table->results.scoreType = m.scoreType;
    table->results.orderType = m.orderType;
    if (auto* controller = onTruck<MonsterTruckController>(gm_.activeTruck))
        table->results.collectedCredits = controller->collectedCredits;
    if (StadiumGenerator* gen = stadium()) table->results.bestTime = gen->bestTime;
    // The score settings, credits and best time are filled in above, before the opponents' times
    // and the table are made from the results.
    table->createOpponentTimes();
    table->CreateTable();
    if (selection().isInEvent) table->tableCounter = 2;
    else table->rewardPlayer();
}

void RunController::startEndRoutine() {
    // Several reports can arrive for one ending, such as a wreck and the clock; only the first may
    // score and pay out.
    if (ended) return;
    const SceneRefs& r = gm_.refs;
    gm_.engine().time().timeScale = 0.3f;
    started = false;
    // Trick detection stops before scoreResults(), so the points are settled when they are read.
    if (auto* tricks = onTruck<TrickDetector>(gm_.activeTruck)) tricks->shouldDetect = false;
    show(r.gameplayCanvas, false);
    show(r.postGameplayCanvas, true);
    scoreResults();
    if (LensBlur* blur = lensBlur()) blur->setEnabled(true);
    ended = true;
    if (StadiumGenerator* gen = stadium(); gen && gen->trackGen) {
        for (Transform* t : gen->trackGen->checkPoints) t->gameObject().setActive(false);
        for (Transform* t : gen->trackGen->checkPointsOpponent) t->gameObject().setActive(false);
    }
    const ModeSettings& m = gm_.mode();
    // Without a replay the border camera is skipped too, even if the mode asks for it.
    if (!m.replayAtEnd) return;
    gm_.startRoutine(endReplayDelay());
    if (!m.borderCameraAtEnd) return;
    // Without border cameras the view stays on the truck camera the player chose.
    if (CameraManager* cams = truckCameras(); cams && cams->hasBorderStop() && cams->currentCamIndex <= 6) {
        // Limits the search for camera 5: from index 4 at most three calls are made, and the loop
        // stops as soon as 5 is reached.
        const int calls = 7 - cams->currentCamIndex;
        for (int i = 0; i < calls && cams->currentCamIndex != 5; ++i) cams->cameraSelector(false);
    }
}

Routine RunController::endReplayDelay() {
    co_await wait(1);
    // This also switches the blur off, which is why it is set up and enabled again below while the
    // results are showing.
    enterExitReplay(true);
    if (LensBlur* blur = lensBlur()) {
        blur->Area = 20;
        blur->Offset = 1;
        if (!isInReplayCanvas) blur->setEnabled(true);
    }
}

void RunController::enterExitReplay(bool enter) {
    if (auto* replay = onTruck<ActionReplay>(gm_.activeTruck)) enter ? replay->enterReplayMode() : replay->exitReplayMode();
    if (LensBlur* blur = lensBlur()) blur->setEnabled(!enter);
    // The opponent's truck follows the player's into and out of the replay, so both play back
    // together.
    if (auto* replay = onTruck<ActionReplay>(aiTruck)) enter ? replay->enterReplayMode() : replay->exitReplayMode();
}

void RunController::enterReplayCanvas() {
    isInReplayCanvas = true;
    // Without the intact prefab no boxes are placed, but the lists are still emptied below.
    if (const Prefab* intact = gm_.refs.smashBoxIntact)
        for (size_t i = 0; i < smashedBlockPosition.size() && i < smashedBlockRotation.size(); ++i)
            gm_.scene().instantiate(*intact, smashedBlockPosition[i], fromEuler(smashedBlockRotation[i]));
    smashedBlockPosition.clear();
    smashedBlockRotation.clear();
}

void RunController::exitReplayCanvas() {
    if (LensBlur* blur = lensBlur()) {
        blur->Area = 20;
        blur->Offset = 1;
        blur->setEnabled(true);
    }
    isInReplayCanvas = false;
}

void RunController::addSmashBlockCount() {
    ++complessiveSmashBoxes;
    setText(gm_.refs.complessiveSmashBoxesTXT, std::to_string(complessiveSmashBoxes));
}

void RunController::addSmashedBlockCount() {
    ++destroiedSmashBoxes;
    setText(gm_.refs.destroiedSmashBoxesTXT, std::to_string(destroiedSmashBoxes) + "/");
    // Smashing every block ends the run only in modes that ask for it; elsewhere the counter just
    // goes up.
    if (gm_.mode().endsOnAllBlocks && destroiedSmashBoxes == complessiveSmashBoxes) startEndRoutine();
}

void RunController::addSmashedBlockCount(const vec3& position, const vec3& eulerDegrees) {
    // The place is stored before counting, because counting may end the run. enterReplayCanvas()
    // later pairs the two lists by index, so they must grow together.
    smashedBlockPosition.push_back(position);
    smashedBlockRotation.push_back(eulerDegrees);
    addSmashedBlockCount();
}

} // namespace cf
