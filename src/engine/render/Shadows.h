#pragma once

namespace cf {

struct ShadowSettings {
    bool enabled = true;
    bool soft = true;        // PCF filtering; hard shadows take one comparison
    int resolution = 2048;   // texels along each side of the shadow map
    float distanceM = 60.0f; // shadows cover this radius around the camera focus
    int pcfRadius = 1;       // taps reach this many texels out (soft only)
};

// Quality 0 off, 1 hard 1024, 2 soft 2048, 3/4 soft 2048 with a wider filter (4 also
// reaches further). Out-of-range values are clamped.
ShadowSettings shadowSettingsForQuality(int quality);

} // namespace cf
