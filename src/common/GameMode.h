#pragma once
#include <cstdint>
#include <string>

namespace cf {

// The mode of a run, as selections, career events and saved files store it.
enum GameMode : int32_t {
    Freestyle = 0,
    HillClimb = 1,
    Race = 2,
    SmashAttack = 3,
    DemolitionDerby = 4,
    City = 5,
};

// The asset path of the mode's settings, or empty for a number that names no mode. The one
// place that tells modes apart.
std::string modeSettingsPath(int mode);

} // namespace cf
