#include "common/GameMode.h"

namespace cf {

const char* gameModeName(int mode) {
    switch (mode) {
    case Freestyle: return "Freestyle";
    case HillClimb: return "Hill Climb";
    case Race: return "Race";
    case SmashAttack: return "Smash Attack";
    case DemolitionDerby: return "Demolition Derby";
    case City: return "City";
    }
    return "";
}

} // namespace cf
