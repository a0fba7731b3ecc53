#pragma once
#include <cstdint>

namespace cf {

// Game time as the components see it. `time` and `deltaTime` are scaled by `timeScale`;
// the unscaled values follow the wall clock (or the virtual clock when headless).
struct Time {
    static constexpr float fixedDeltaTime = 0.02f; // seconds per physics step

    double time = 0;          // scaled seconds since the program started
    double unscaledTime = 0;  // seconds since the program started
    float deltaTime = 0;      // scaled seconds of this frame; fixedDeltaTime inside a fixed step
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0; // physics ticks since the program started
    float fixedStepFraction = 0; // 0..1: how far this frame has run into the next physics step
    bool inFixedStep = false;
};

} // namespace cf
