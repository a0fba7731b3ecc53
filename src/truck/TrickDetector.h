#pragma once
#include "engine/core/Component.h"

namespace cf {

class GameManager;

// Scores jumps, wheelies and two-wheel runs; the run controller it reports to.
class TrickDetector : public Component {
public:
    GameManager* gameManager = nullptr;
    bool shouldDetect = false;
    int trickPointsTarget = 0;
};

} // namespace cf
