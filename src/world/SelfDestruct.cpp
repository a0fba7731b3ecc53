/*
 * Counts timeLeft down by the frame's game time and destroys its own object once none is left.
 */
#include "world/SelfDestruct.h"

#include "engine/core/Fields.h"
#include "engine/core/Scene.h"

namespace cf {

void SelfDestruct::configure(const Fields& f) { timeLeft = f.getFloat("timeLeft", timeLeft); }

void SelfDestruct::update() {
    timeLeft -= scene().time().deltaTime;
    if (timeLeft <= 0) scene().destroy(&gameObject());
}

} // namespace cf
