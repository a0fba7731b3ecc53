#pragma once
#include "engine/core/Component.h"

namespace cf {
class AudioSystem;
}

namespace cf {

// Hears the scene from its object, usually the main camera.
class AudioListener : public Component {
public:
    explicit AudioListener(AudioSystem& audio) : audio_(audio) {}
    void lateUpdate() override;

private:
    AudioSystem& audio_;
};

} // namespace cf
