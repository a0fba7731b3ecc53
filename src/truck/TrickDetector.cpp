/*
 * Turns the ground contact of four wheels into stunt points, with one verdict per physics step.
 * fixedUpdate classifies the stance, lets a countdown run out and then has score add points and
 * raise the crowd; with no stunt, quiet clears the label and fades the crowd. The same step goes
 * on to fill the progress bar, grant the bonus at the target, drain points after a reset and write
 * the score. hud has to be filled before initialize, which copies its labels.
 */
#include "truck/TrickDetector.h"

#include "common/RunContract.h"
#include "engine/components/AudioSourceComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "truck/MonsterTruckController.h"
#include "truck/Wheel.h"

#include <cmath>

namespace cf {
namespace {

// Physics steps a stance must last before it scores. The countdowns' starting values in the class
// are the same numbers.
constexpr int wheelieSteps = 30, twoWheelSteps = 15;

} // namespace

void TrickDetector::configure(const Fields& f) {
    m_controller = f.component<MonsterTruckController>("m_controller");
    const auto found = f.components<Wheel>("wheels");
    // An empty list is accepted and leaves every wheel null, which keeps detection off in
    // fixedUpdate.
    if (!found.empty() && found.size() != wheels.size()) f.fail("wheels", "must list 4 wheels");
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i]) f.fail("wheels", "names an object without a Wheel");
        wheels[i] = found[i];
    }
    trickText = f.component<Text>("trickText");
    trickPointsTarget = f.getInt("trickPointsTarget", trickPointsTarget);
    shouldDetect = f.getBool("shouldDetect", shouldDetect);
}

void TrickDetector::publishOperations(OperationTable& ops) {
    ops.add("initialize", [this] { initialize(); });
    ops.add("reset", [this] { reset(); });
    ops.add("bonusTime", [this] { grantBonus(); });
}

void TrickDetector::initialize() {
    GameObject* crowd = scene().find("CrowndSound");
    // Without the crowd object nothing below takes effect: the labels and shouldDetect stay as
    // configured.
    if (!crowd) return;
    fansAudio = crowd->getComponent<AudioSourceComponent>();
    if (RunContract::of(scene())) {
        trickText = hud.trickText;
        trickPointsText = hud.trickPointsText;
        trickFill = hud.trickFill;
    }
    shouldDetect = true;
}

// True with one to four wheels down, so a fully grounded truck counts too. Missing wheels are
// skipped.
bool TrickDetector::isUnfullyGrounded() const {
    for (const Wheel* w : wheels)
        if (w && w->grounded) return true;
    return false;
}

// Only begins the drain; fixedUpdate takes the points off step by step and then decides whether
// detection resumes.
void TrickDetector::reset() {
    shouldDetect = false;
    resetting = true;
}

// Wheelies are named after the end in the air: front wheels down gives RearWheelie. Three wheels
// down, or a diagonal pair such as 0 and 3, touch front and rear and are no stunt, while a single
// wheel counts as a wheelie. All four pointers must be set.
TrickDetector::Trick TrickDetector::classify() const {
    const bool g0 = wheels[0]->grounded, g1 = wheels[1]->grounded, g2 = wheels[2]->grounded,
               g3 = wheels[3]->grounded;
    const bool front = g0 || g1, rear = g2 || g3;
    const bool oneSide = (g0 && g2 && !g1 && !g3) || (g1 && g3 && !g0 && !g2);
    if (front && rear && !oneSide) return Trick::None;
    // A stunt is the truck balanced on its wheels alone: a chassis resting on a wreck is
    // standing, not flying, and one leaning on a wall is stuck, not on two wheels.
    if (m_controller && m_controller->chassisTouching()) return Trick::None;
    if (oneSide) return Trick::TwoWheels;
    if (front) return Trick::RearWheelie;
    if (rear) return Trick::FrontWheelie;
    return Trick::AirTime;
}

void TrickDetector::fixedUpdate() {
    // wheels[3] stands for all four, since configure fills either the whole array or none of it.
    const bool detecting = shouldDetect && !(m_controller && (m_controller->collides || m_controller->replaying)) && wheels[3];
    const Trick trick = detecting ? classify() : Trick::None;
    if (!detecting) {
        quiet();
    } else if (trick == Trick::None) {
        // Only a detected step without a stunt refills the countdowns, so a wheelie that turns
        // into a jump keeps the steps it has already lasted.
        localMaxHeight = 0;
        trickValidationThresholdWheelies = wheelieSteps;
        trickValidationThreshold2Wheels = twoWheelSteps;
        quiet();
    } else if (trick == Trick::TwoWheels) {
        if (trickValidationThreshold2Wheels > 0) --trickValidationThreshold2Wheels;
        else score(trick);
    } else if (trickValidationThresholdWheelies > 0) {
        // Wheelies and air time share this countdown: 30 steps take it from 30 to 0 and the 31st
        // is the first to score.
        --trickValidationThresholdWheelies;
        if (trick == Trick::AirTime) localMaxHeight = 0;
    } else {
        score(trick);
    }

    if (trickPointsTarget >= 1) {
        if (Image* fill = trickFill.get()) fill->fillAmount = static_cast<float>(trickPoints) / trickPointsTarget;
        if (trickPoints >= trickPointsTarget) grantBonus();
    }
    if (resetting) {
        // Takes 25 points a step and stops at 0, never below: 60 goes to 35, 10, then 0. Detection
        // stays off until that last step.
        if (trickPoints - 25 > 0) {
            trickPoints -= 25;
        } else {
            trickPoints = 0;
            // A run that ended during the drain keeps its scoring off for the results and replay.
            const RunContract* run = RunContract::of(scene());
            shouldDetect = !(run && run->hasEnded());
            resetting = false;
        }
    }
    if (Text* label = trickPointsText.get(); label && shouldShowText) label->setText("SCORE: " + std::to_string(trickPoints));
}

void TrickDetector::score(Trick trick) {
    switch (trick) {
    case Trick::RearWheelie:
        setTrickLabel("REAR WHEELIE");
        trickPoints += 3;
        break;
    case Trick::FrontWheelie:
        setTrickLabel("FRONT WHEELIE");
        trickPoints += 2;
        break;
    case Trick::AirTime:
        // Keeps the highest local y of this jump, so the label shows the peak and does not drop as
        // the truck comes down.
        localMaxHeight = std::max(localMaxHeight, transform().localPosition().y);
        setTrickLabel("AIR TIME: " + std::to_string(static_cast<int>(std::lround(localMaxHeight))) + " m");
        trickPoints += 1;
        break;
    case Trick::TwoWheels:
        setTrickLabel("2 WHEELS!");
        trickPoints += 2;
        break;
    case Trick::None: break;
    }
    if (fansAudio && fansAudio->volume < 1) fansAudio->setVolume(fansAudio->volume + 0.01f);
}

void TrickDetector::quiet() {
    setTrickLabel("");
    // Much smaller than the 0.01 step in score, so a cheer takes about 33 times as long to die
    // away as to build up.
    if (fansAudio && fansAudio->volume > 0) fansAudio->setVolume(fansAudio->volume - 0.0003f);
}

void TrickDetector::setTrickLabel(const std::string& text) {
    if (Text* label = trickText.get()) label->setText(text);
}

// Once per run, however it is asked for.
void TrickDetector::grantBonus() {
    if (!gaveBonus) startRoutine(bonusTime());
}

Routine TrickDetector::bonusTime() {
    // Closes the guard in grantBonus, which fixedUpdate calls again on each step while the points
    // are at or above the target.
    gaveBonus = true;
    if (RunContract* run = RunContract::of(scene())) run->addClockSeconds(30);
    // Stops fixedUpdate from writing the score over the bonus message during the wait.
    shouldShowText = false;
    if (Text* label = trickPointsText.get()) {
        label->setText("BONUS TIME!!!");
        label->color = vec4(0, 1, 0, 1);
    }
    co_await wait(3);
    // The label is fetched again because it may have gone during the wait.
    if (Text* label = trickPointsText.get()) label->color = vec4(0, 0, 0, 1);
    shouldShowText = true;
}

} // namespace cf
