#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace cf {

// One node of a spline path: its object's position is a point the road passes through.
class SplineNode : public Component {
  public:
    // The node before this one in the chain; empty at the chain's start. Whoever grows the
    // chain sets it, then asks the path to refresh its start and end.
    Ref<SplineNode> previous;

    void configure(const Fields& f) override;
};

} // namespace cf
