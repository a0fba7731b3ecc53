#pragma once
#include "engine/core/Component.h"

namespace cf {

// The settings screen; applies the stored settings when a scene starts.
class Options : public Component {
public:
    void initiate() {}
};

} // namespace cf
