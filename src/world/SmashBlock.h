#pragma once
#include "engine/core/Component.h"

#include <cmath>

namespace cf {

class Prefab;

// A block that bursts into fragments when a truck hits it hard enough, once it has stood for
// a few seconds. The run counts it when it appears and, once, when it breaks.
class SmashBlock : public Component {
public:
    static constexpr float armingSeconds = 5;    // s after creation before a hit counts
    static constexpr float breakingForce = 10;   // N: |x + y + z| of the contact force
    static constexpr float bonusSeconds = 3;     // s on the run clock per smashed block
    static constexpr float fragmentSolidSeconds = 0.05f; // s the fragments push each other apart
    static constexpr float fragmentSeconds = 3;  // s the fragments lie about

    const Prefab* smashedTemplate = nullptr; // the broken block: fragments with mesh colliders
    bool initialized = false; // armed: a hard hit breaks it
    bool gaveTime = false;    // reported to the run as smashed

    void configure(const Fields& f) override;
    void start() override;
    void onCollisionEnter(const Collision& collision) override;

    // Starts the arming wait; the block is unarmed until it ends.
    void Initiate();

    // The force a contact reports: its impulse over the physics step, N.
    static vec3 contactForce(const Collision& collision);
    // Whether an armed block breaks under `force`. The sum of the components, not the length:
    // a hit whose components cancel out leaves the block standing.
    static bool breaksUnder(const vec3& force) { return std::abs(force.x + force.y + force.z) > breakingForce; }

private:
    Routine arm();
    void burst();
    void reportSmashed();
};

} // namespace cf
