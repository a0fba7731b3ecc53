// The resolution scale holds the frame rate where the quality allows it, and only there.
#include "engine/scene/DynamicResolution.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

// The scale after `seconds` of frames that each work `frameS`.
float after(DynamicResolution& r, const DynamicResolution::Settings& s, float frameS, float seconds) {
    for (float t = 0; t < seconds; t += frameS) r.update(s, frameS);
    return r.scale();
}

TEST(DynamicResolution, StepsDownToItsBoundWhenSlowAndBackWhenThereIsRoom) {
    const auto low = DynamicResolution::forQuality(0, 60);
    DynamicResolution r;
    EXPECT_FLOAT_EQ(after(r, low, 1 / 30.0f, 0.7f), 0.7f) << "twice over budget: the step under 1/sqrt(2)";
    EXPECT_FLOAT_EQ(after(r, low, 1 / 30.0f, 30), low.minScale) << "never below its bound";
    EXPECT_FLOAT_EQ(after(r, low, 1 / 70.0f, 10), low.minScale) << "too little room to grow: it holds";
    EXPECT_FLOAT_EQ(after(r, low, 1 / 200.0f, 30), 1.0f);
}

TEST(DynamicResolution, GoesDownAsFarAsTheOverrunSaysInOneSettle) {
    const struct {
        float frameS;
        float scale;
    } cases[] = {
        {1 / 59.0f, 0.9f},  // barely over: one step
        {1 / 40.0f, 0.8f},  // sqrt(40 / 60) = 0.82
        {1 / 30.0f, 0.7f},  // sqrt(1 / 2) = 0.71
        {1 / 5.0f, 0.5f},   // far over: its bound at once
    };
    for (const auto& c : cases) {
        DynamicResolution r;
        EXPECT_FLOAT_EQ(after(r, DynamicResolution::forQuality(0, 60), c.frameS, 0.6f), c.scale)
            << 1 / c.frameS << " fps";
    }
}

TEST(DynamicResolution, HigherQualitiesKeepTheirLooks) {
    struct Case {
        int quality;
        float frameS;
        float scale;
    } cases[] = {
        {2, 1 / 40.0f, 1.0f},  // above the 30 frames per second it guards
        {2, 1 / 15.0f, 0.4f},  // two slow cores
        {3, 1 / 10.0f, 1.0f},
        {4, 1 / 10.0f, 1.0f},
    };
    for (const Case& c : cases) {
        DynamicResolution r;
        EXPECT_FLOAT_EQ(after(r, DynamicResolution::forQuality(c.quality, 60), c.frameS, 30), c.scale)
            << "quality " << c.quality << ", " << 1 / c.frameS << " fps";
    }
}

} // namespace
} // namespace cf
