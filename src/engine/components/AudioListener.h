#pragma once
#include "engine/core/Component.h"

namespace cf {

// Hears the scene from its object, usually the main camera.
class AudioListener : public Component {
public:
    void lateUpdate() override;
};

} // namespace cf
