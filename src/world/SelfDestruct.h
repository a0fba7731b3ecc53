#pragma once
#include "engine/core/Component.h"

namespace cf {

// Removes its object once its time is up.
class SelfDestruct : public Component {
public:
    float timeLeft = 0; // s of game time

    void configure(const Fields& f) override;
    void update() override;
};

} // namespace cf
