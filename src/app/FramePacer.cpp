/*
 * Times each frame from the end of the previous nextFrame call, sleeps off the rest of the target
 * period and flags frames whose work far exceeds a running average.
 */
#include "app/FramePacer.h"

#include <SDL2/SDL_timer.h>
#include <utility>

namespace cf {
namespace {

constexpr float kSpikeSeconds = 0.05f;
constexpr float kSpikeOverUsual = 3.0f;
constexpr float kUsualWeight = 0.1f; // of the newest frame in the running usual time

double secondsSince(uint64_t ticks) {
    return double(SDL_GetPerformanceCounter() - ticks) / double(SDL_GetPerformanceFrequency());
}

} // namespace

FramePacer::FramePacer() : last_(SDL_GetPerformanceCounter()) {}

float FramePacer::nextFrame(int fps) {
    double elapsed = secondsSince(last_);
    busySeconds_ = static_cast<float>(elapsed);
    // Tested before this frame enters the average, so a spike does not raise its own threshold.
    // With a usual 0.01 s, 0.06 s is a spike; with a usual 0.03 s it is not, being below 0.09 s.
    spiked_ = !first_ && busySeconds_ > kSpikeSeconds && busySeconds_ > kSpikeOverUsual * usualBusySeconds_;
    usualBusySeconds_ += kUsualWeight * (busySeconds_ - usualBusySeconds_);
    if (fps > 0 && elapsed < 1.0 / fps) {
        SDL_Delay(static_cast<uint32_t>((1.0 / fps - elapsed) * 1000));
        elapsed = secondsSince(last_);
    }
    last_ = SDL_GetPerformanceCounter();
    return static_cast<float>(std::exchange(first_, false) ? 1.0 / 60.0 : elapsed);
}

} // namespace cf
