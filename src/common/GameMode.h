#pragma once
#include <cstdint>

namespace cf {

// The mode of a run. Stored as a plain int in career events and compared everywhere.
enum GameMode : int32_t {
    Freestyle = 0,
    HillClimb = 1,
    Race = 2,
    SmashAttack = 3,
    DemolitionDerby = 4,
    City = 5,
};

const char* gameModeName(int mode);

} // namespace cf
