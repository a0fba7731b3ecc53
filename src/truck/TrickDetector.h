#pragma once
#include "engine/core/Component.h"

namespace cf {

class GameManager;

// Scores jumps, wheelies and two-wheel runs; the run controller it reports to.
class TrickDetector : public Component {
public:
    GameManager* gameManager = nullptr;
    bool shouldDetect = false;
    bool resetting = false; // draining the points after a truck reset
    int trickPointsTarget = 0;
    int trickPoints = 0; // the run's score; the freestyle result
};

} // namespace cf
