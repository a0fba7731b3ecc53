#pragma once
#include "engine/core/Component.h"

namespace cf {

// A point that captures its surroundings for shiny paint. Rendered on request only: the
// sky and the stand change rarely, and a capture costs six views.
class ReflectionProbe : public Component {
public:
    void renderOnce() { ++captures_; }
    int captures() const { return captures_; }

private:
    int captures_ = 0;
};

} // namespace cf
