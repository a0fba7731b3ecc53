#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace cf {

// A camera on an object. The first enabled one in the scene draws the frame.
class CameraComponent : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f, farClip = 1000; // metres

    void configure(const Fields& f) override {
        fieldOfView = f.getFloat("fieldOfView", fieldOfView);
        nearClip = f.getFloat("near", nearClip);
        farClip = f.getFloat("far", farClip);
    }
};

} // namespace cf
