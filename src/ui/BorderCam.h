#pragma once
#include "engine/core/Component.h"

namespace cf {

// A stadium corner camera that zooms with the distance to the player's truck, so the truck
// keeps about the same size on screen.
class BorderCam : public Component {
public:
    Transform* target = nullptr; // the front axle of the player's truck
    int fovCoef = 115;

    void configure(const Fields& f) override;
    void update() override;
};

} // namespace cf
