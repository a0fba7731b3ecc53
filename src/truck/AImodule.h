#pragma once
#include "common/DriverInput.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace cf {

class MonsterTruckController;

// What the opponent's steering law asks of its truck.
struct Steering {
    float throttle = 0; // -1 (reversing) .. 1
    float steer = 0;    // -1 full left .. 1 full right
};

// Points a truck standing at `position` and heading along `forward` at `target`: full lock at
// 70° off the heading and beyond; throttle grows with the distance and shrinks with the lock,
// and a target close behind (15 m or less) is reached in reverse.
Steering steerTowards(const vec3& position, const vec3& forward, const vec3& target);

// The computer's driver of an opponent truck. Every truck template carries one; it drives
// only once initiate() has made its truck the opponent. In a race it heads for its truck's
// next checkpoint and stops driving at the last; in a derby it chases targetDemolitionObject.
// Two watchdogs reset the truck after 500 physics steps without a wheel touching anything,
// or without the ground under the chassis.
class AImodule : public Component, public Driver {
  public:
    static constexpr int watchdogSteps = 500;

    Ref<MonsterTruckController> truckController; // the truck's own
    bool demolitionMode = false;
    ObjectRef targetDemolitionObject; // the player's truck in a derby
    vec3 targetPosition{0};           // world, m
    Transform* tran = nullptr;        // whose position and forward the steering law uses
    bool active = false;              // may drive: from "GO!" to the last checkpoint
    int resets = 0;                   // watchdog resets so far
    int checkpointsReached = 0;       // of its truck's list, in a race
    bool finished = false;            // reached the last one

    void configure(const Fields& f) override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(GameObject& other) override;
    DriverInput drive(float dt) override;

    // Makes this module's truck the opponent: the module drives it from now on.
    void initiate();
    void initiateTargetPosition();
    void reset();
    bool isAI() const { return isAI_; }

  private:
    // One physics step of a watchdog: refilled while `seen`; true when it runs out.
    static bool runsOut(int& stepsLeft, bool seen);

    bool isAI_ = false;
    int notGroundedCounter = watchdogSteps;
    int notFullyGroundedCounter = watchdogSteps;
    DriverInput input_;
};

} // namespace cf
