#pragma once
#include "engine/core/Component.h"

namespace cf {

// The truck's drive model. For now only what the garage and the run set-up switch.
class MonsterTruckController : public Component {
public:
    bool controllable = false;
    bool isOn = true;

    // Switches the engine and the drive on or off.
    void TurnOnOff(bool on) { isOn = on; }
};

} // namespace cf
