#pragma once
#include "engine/core/Routine.h"

namespace cf {

class GameManager;

// Moving between the garage, the loading screen and a run, and the first launch that drives
// a new player straight into a run.
class SceneFlow {
public:
    explicit SceneFlow(GameManager& gm) : gm_(gm) {}

    void playScene(int buildIndex);
    void continueBtn();
    void restartBtn();
    void quitBtn();
    // The loading scene's start: loads the scene chosen before it, showing the progress.
    void startLoading();
    void runFirstLaunch();

private:
    Routine LoadAsyncOperation(int buildIndex);
    GameManager& gm_;
};

} // namespace cf
