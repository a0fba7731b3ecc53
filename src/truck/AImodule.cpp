#include "truck/AImodule.h"

#include "engine/core/Fields.h"
#include "truck/MonsterTruckController.h"
#include "truck/TrickDetector.h"

#include <algorithm>
#include <cmath>

namespace cf {

Steering steerTowards(const vec3& position, const vec3& forward, const vec3& target) {
    const vec3 toTarget = target - position;
    const float distance = glm::length(toTarget);
    const vec3 direction = distance > 1e-5f ? toTarget / distance : vec3(0);
    const float lengths = glm::length(forward) * glm::length(direction);
    float angle = lengths < 1e-15f ? 0.0f
                                   : glm::degrees(std::acos(std::clamp(
                                         glm::dot(forward, direction) / lengths, -1.0f, 1.0f)));
    // Left-handed axes: forward × direction points up when the target lies to the right.
    if (glm::cross(forward, direction).y < 0) angle = -angle;
    Steering s;
    s.steer = std::clamp(angle / 70.0f, -1.0f, 1.0f);
    if (glm::dot(direction, forward) > 0)
        s.throttle = std::min(1.0f, distance / 45.0f * (1 - std::abs(s.steer)) + 0.1f);
    else if (distance > 15)
        s.throttle = std::min(1.0f, distance / 45.0f + 0.1f);
    else
        s.throttle = -std::min(1.0f, distance / 45.0f + 0.1f);
    return s;
}

void AImodule::configure(const Fields& f) {
    truckController = f.has("truckController")
                          ? f.component<MonsterTruckController>("truckController")
                          : gameObject().getComponent<MonsterTruckController>();
    if (!truckController)
        f.fail("truckController", "names no object with a MonsterTruckController");
    demolitionMode = f.getBool("demolitionMode", demolitionMode);
    targetDemolitionObject = f.object("targetDemolitionObject");
    targetPosition = f.getVec3("targetPosition", targetPosition);
    GameObject* steered = f.object("tran");
    tran = steered ? &steered->transform() : &transform();
    active = f.getBool("active", active);
}

void AImodule::initiate() {
    MonsterTruckController* controller = truckController.get();
    if (!controller) return;
    controller->driver = this;
    // Its wheels still tell the watchdog whether they touch anything.
    if (auto* tricks = gameObject().getComponent<TrickDetector>()) tricks->setEnabled(false);
    initiateTargetPosition();
    isAI_ = true;
}

void AImodule::initiateTargetPosition() {
    if (demolitionMode) return;
    const MonsterTruckController* controller = truckController.get();
    if (controller && !controller->checkPoints.empty())
        targetPosition = controller->checkPoints.front()->position();
}

void AImodule::reset() {
    ++resets;
    if (MonsterTruckController* controller = truckController.get()) controller->reset();
}

void AImodule::update() {
    if (!isAI_ || !tran) return;
    Steering s = steerTowards(tran->position(), tran->forward(), targetPosition);
    if (!active) {
        // Before "GO!" and after the last checkpoint: no drive, wheels free to roll.
        input_.brake = -1;
        s = {};
    }
    input_.throttle = s.throttle;
    input_.steer = s.steer;
    input_.pedalHeld = s.throttle != 0;
}

DriverInput AImodule::drive(float) {
    return input_;
}

bool AImodule::runsOut(int& stepsLeft, bool seen) {
    if (seen) {
        stepsLeft = watchdogSteps;
        return false;
    }
    if (--stepsLeft > 0) return false;
    stepsLeft = watchdogSteps;
    return true;
}

// The wheel watchdog goes first; the ground ray is then cast from wherever its reset left
// the truck, so both may reset it in the same step.
void AImodule::fixedUpdate() {
    if (!isAI_) return;
    if (demolitionMode)
        if (GameObject* target = targetDemolitionObject.get())
            targetPosition = target->transform().position();
    MonsterTruckController* controller = truckController.get();
    // A replay poses the truck: nothing it does then is the driver's to put right.
    if (controller && controller->replaying) return;
    const auto* tricks = gameObject().getComponent<TrickDetector>();
    if (runsOut(notGroundedCounter, tricks && tricks->isUnfullyGrounded())) reset();
    if (runsOut(notFullyGroundedCounter, controller && controller->grounded())) reset();
}

// The truck's controller shows the next checkpoint; the module heads for it, and stops
// driving at the last.
void AImodule::onTriggerEnter(GameObject& other) {
    const MonsterTruckController* controller = truckController.get();
    if (!isAI_ || demolitionMode || !controller || other.name != "CHECKPOINT(Clone)") return;
    const std::vector<Transform*>& list = controller->checkPoints;
    const auto passed = std::find(list.begin(), list.end(), &other.transform());
    if (passed == list.end()) return;
    checkpointsReached = static_cast<int>(passed - list.begin()) + 1;
    finished = passed + 1 == list.end();
    if (finished)
        active = false;
    else
        targetPosition = (*(passed + 1))->position();
}

} // namespace cf
