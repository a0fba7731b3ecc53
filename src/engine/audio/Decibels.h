#pragma once
#include <cmath>

namespace cf {

// The mixer's floor: at or below this level a channel is silent.
constexpr float kSilentDecibels = -80.0f;

// Linear amplitude gain of a level in decibels (0 dB = 1).
inline float decibelsToGain(float decibels) {
    if (!(decibels > kSilentDecibels)) {
        return 0.0f;
    }
    return std::pow(10.0f, decibels / 20.0f);
}

} // namespace cf
