#pragma once
#include "truck/MonsterTruckController.h"
#include "truck/PlayerDriver.h"

namespace cf {

// The player's controls on a truck; every catalogue truck has them.
inline PlayerDriver& driverOf(const MonsterTruckController& truck) { return *truck.playerDriver(); }

} // namespace cf
