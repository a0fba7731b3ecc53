#pragma once
#include "engine/core/Component.h"

namespace cf {

// A parked car that a truck flattens by landing or driving on it: a downward push on the
// car above `crushImpulse` squashes its cabin, which then no longer holds the truck up.
class CrushableCar : public Component {
public:
    float crushImpulse = 6;      // N*s over one physics step, pressing the car down
    float crushedHeight = 0.25f; // 0..1 of the cabin's height left after the crush
    bool crushed = false;

    void configure(const Fields& f) override;
    void onCollisionEnter(const Collision& c) override { press(c); }
    void onCollisionStay(const Collision& c) override { press(c); }

private:
    void press(const Collision& c);
};

} // namespace cf
