#pragma once
#include "engine/core/Component.h"

namespace cf {

class AudioSourceComponent;

// A pick-up on the hill road (a fuel can, money). The truck that drives through it takes what
// it holds; the pick-up then rises out of sight and is removed.
class HillclimbProp : public Component {
public:
    bool end = false; // collected
    float speed = 8;  // m/s of the rise
    AudioSourceComponent* collectSound = nullptr;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void onTriggerEnter(GameObject& other) override;
    void update() override;

    // Collected: its trigger goes, so it is taken once, and it starts to rise.
    void playEndRoutine();

private:
    float risen = 0; // m above where it was collected
};

} // namespace cf
