#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace cf {

// The blur post effect on a camera: the renderer blurs the frame while it is enabled.
class LensBlur : public Component {
public:
    float Area = 20;  // strength: the blur radius reaches 0.4 × Area pixels
    float Offset = 1; // metres in front of the camera that stay sharp

    void configure(const Fields& f) override {
        Area = f.getFloat("Area", Area);
        Offset = f.getFloat("Offset", Offset);
    }
};

} // namespace cf
