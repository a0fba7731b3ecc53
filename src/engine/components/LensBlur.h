#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace cf {

// The blur post effect on a camera: the renderer blurs the frame while it is enabled.
class LensBlur : public Component {
public:
    float Area = 1;   // how much of the frame is blurred
    float Offset = 0; // the blur's spread

    void configure(const Fields& f) override {
        Area = f.getFloat("Area", Area);
        Offset = f.getFloat("Offset", Offset);
    }
};

} // namespace cf
