#pragma once
#include "engine/core/Component.h"

namespace cf {

// Three plain operations for scene controls to bind: put the object back on its wheels, quit
// the game, start the scene again.
class ResetVehicle : public Component {
public:
    void publishOperations(OperationTable& ops) override;

    // Lifts the object 1 m along world up and sets it level.
    void resetVehicle();
    void Quit();
    void ResetScene();
};

} // namespace cf
