#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace cf {

// The hill climb's view: the main camera follows its target from the side at `offset`,
// smoothed, and looks at it.
class SideCam : public Component {
public:
    ObjectRef target;
    float smoothSpeed = 0.125f; // s of smoothing
    vec3 offset{0};             // m from the target, world axes
    vec3 velocity{0};           // m/s, the smoothing's own state

    void configure(const Fields& f) override;
    void lateUpdate() override;
};

} // namespace cf
