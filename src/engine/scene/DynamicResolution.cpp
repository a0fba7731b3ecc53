#include "engine/scene/DynamicResolution.h"

#include <algorithm>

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
    case 2: return {0.5f, std::min(30.0f, target)};
    default: return {1.0f, 0.0f};
    }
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
    if (averageS_ > budgetS) scale_ = std::max(settings.minScale, scale_ - stepScale);
    else if (averageS_ < budgetS * roomToGrow) scale_ = std::min(1.0f, scale_ + stepScale);
    scale_ = std::max(scale_, settings.minScale);
    if (scale_ != before) sinceChangeS_ = 0;
}

} // namespace cf
