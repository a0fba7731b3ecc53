#include "engine/scene/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

constexpr float stepScale = 0.1f;
// A change needs this long to show in the average before the next one.
constexpr float settleS = 0.5f;
constexpr float averaging = 0.1f; // weight of each new frame
// Up again only with this much room, so that the scale does not swing.
constexpr float roomToGrow = 0.7f;

} // namespace

DynamicResolution::Settings DynamicResolution::forQuality(int quality, int targetFps) {
    const float target = targetFps > 0 ? static_cast<float>(targetFps) : 60.0f;
    switch (std::clamp(quality, 0, 4)) {
    case 0:
    case 1: return {0.5f, target};
    // 0.4 still reads well, and two cores need it when the machine is busy.
    case 2: return {0.4f, std::min(30.0f, target)};
    default: return {1.0f, 0.0f};
    }
}

// A frame costs about as much as the pixels it draws, the square of the scale: the step of
// the scale at or below the one that would fit `budgetS`. A slow machine thus reaches the scale
// it can hold in one or two settles, not in five steps of stuttering frames. The frame's fixed
// costs keep this above the scale that fits, so it does not overshoot.
float DynamicResolution::scaleThatFits(float budgetS) const {
    const float fits = scale_ * std::sqrt(budgetS / averageS_);
    return std::floor(fits / stepScale + 1e-3f) * stepScale;
}

void DynamicResolution::update(const Settings& settings, float busySeconds) {
    if (settings.holdFps <= 0 || settings.minScale >= 1) {
        scale_ = 1;
        return;
    }
    averageS_ = averageS_ == 0 ? busySeconds : averageS_ + averaging * (busySeconds - averageS_);
    sinceChangeS_ += busySeconds;
    if (sinceChangeS_ < settleS) return;
    const float budgetS = 1 / settings.holdFps;
    const float before = scale_;
    if (averageS_ > budgetS) scale_ = std::max(settings.minScale, std::min(scale_ - stepScale, scaleThatFits(budgetS)));
    else if (averageS_ < budgetS * roomToGrow) scale_ = std::min(1.0f, scale_ + stepScale);
    scale_ = std::max(scale_, settings.minScale);
    if (scale_ != before) sinceChangeS_ = 0;
}

} // namespace cf
