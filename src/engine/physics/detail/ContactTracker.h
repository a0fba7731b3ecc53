#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

class btDispatcher;

namespace cf::detail {

// Turns Bullet's manifolds, read after every substep, into per-step pair reports.
class ContactTracker {
public:
    void beginStep();
    void gather(btDispatcher& dispatcher, int substep, bool lastSubstep, bool twoFrictionDirections);
    void endStep();
    // A destroyed collider: drop its pairs without End reports and clear its pointers.
    void forget(const Collider& collider);
    const std::vector<ContactReport>& reports() const { return reports_; }

private:
    struct Pair {
        uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
    };
    struct StepPair {
        Pair pair;
        glm::vec3 impulse{0}; // N·s on a's body
        int substep = -1;
        uint32_t pointBegin = 0;
        uint32_t pointCount = 0;
    };

    StepPair& stepPair(Collider* a, Collider* b, bool trigger, int substep);

    std::vector<StepPair> stepPairs_;
    std::unordered_map<uint64_t, uint32_t> stepIndex_;
    std::vector<ContactPoint> stepPoints_;
    std::vector<Pair> touching_; // sorted by key, as of the last step
    std::vector<Pair> nextTouching_;
    std::vector<ContactReport> reports_;
    std::vector<ContactPoint> reportPoints_;
};

} // namespace cf::detail
