#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace cf {

// A stadium corner camera that zooms with the distance to the player's truck, so the truck
// keeps about the same size on screen.
class BorderCam : public Component {
public:
    ObjectRef target; // the front axle of the player's truck
    int fovCoef = 115;

    void configure(const Fields& f) override;
    void update() override;
};

} // namespace cf
