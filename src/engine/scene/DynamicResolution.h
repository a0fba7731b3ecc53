#pragma once

namespace cf {

// Moves the 3-D scene's resolution scale between bounds to hold a frame rate: down when
// frames take longer than the rate allows (as far as the overrun says, in steps of 0.1), up a
// step again when they leave room to spare.
class DynamicResolution {
public:
    struct Settings {
        float minScale = 1;  // 0.25..1; 1 keeps the full resolution
        float holdFps = 0;   // frames per second to hold; 0: none
    };
    // Graphics qualities 0 and 1 hold the target rate down to half the resolution; 2 only
    // guards 30 frames per second, down to 0.4 (a fast machine never leaves full resolution);
    // 3 and 4 always draw at full resolution.
    static Settings forQuality(int quality, int targetFps);

    // `busySeconds`: how long the last frame worked, without the wait for the frame-rate cap.
    void update(const Settings& settings, float busySeconds);
    float scale() const { return scale_; }

private:
    float scaleThatFits(float budgetS) const;

    float scale_ = 1;
    float averageS_ = 0;
    float sinceChangeS_ = 0;
};

} // namespace cf
