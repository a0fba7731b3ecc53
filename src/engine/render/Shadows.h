#pragma once

namespace cf {

struct ShadowSettings {
    bool enabled = true;
    bool soft = true;        // PCF filtering; hard shadows take one comparison
    int resolution = 2048;   // texels along each side of the shadow map
    float distanceM = 60.0f; // shadows cover this radius around the camera focus
    int pcfRadius = 1;       // taps reach this many texels out (soft only)
};

// The graphics levels of the settings: 0 off, 1 and 2 hard at low resolution (1024),
// 3 hard at medium resolution (2048), 4 hard and soft at medium resolution, reaching
// further. Out-of-range values are clamped.
ShadowSettings shadowSettingsForQuality(int quality);

// The side of the shadow map for a scene drawn at `resolutionScale` of the window: it follows
// the scale, so that a shadow texel covers as many of the scene's pixels as at full size, in
// steps of 128 texels and never below 256. At scale 1 (or above) it is `resolution` itself.
int shadowResolutionForScale(int resolution, float resolutionScale);

} // namespace cf
