/*
 * Maps a stored mode number to the asset path of its settings.
 */
#include "common/GameMode.h"

namespace cf {

std::string modeSettingsPath(int mode) {
    switch (mode) {
    case Freestyle: return "modes/freestyle.json";
    case HillClimb: return "modes/hill_climb.json";
    case Race: return "modes/race.json";
    case SmashAttack: return "modes/smash_attack.json";
    case DemolitionDerby: return "modes/demolition_derby.json";
    case City: return "modes/city.json";
    }
    // Numbers outside the enum, such as 6 or -1, end here; ModeSettings::load turns the empty path
    // into nullopt.
    return {};
}

} // namespace cf
