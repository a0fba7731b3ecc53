#pragma once
#include "engine/core/Component.h"

#include <array>

namespace cf {

class SixAxisJointComponent;

// Tunes the four suspension joints' springs when the truck is made.
class SuspensionJoints : public Component {
public:
    float suspensionForce = 600; // N/m of the vertical drive
    float damperForce = 10;      // of both drives
    float anchorOffset = 0.4f;   // m, lateral anchor offset of the template layout
    std::array<SixAxisJointComponent*, 4> Suspension_Cj{};

    void configure(const Fields& f) override;
    void awake() override;
};

} // namespace cf
