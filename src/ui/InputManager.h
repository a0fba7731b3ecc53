#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace cf {

class Slider;

// The on-screen driving controls.
class InputManager : public Component {
public:
    ObjectRef activeTruck;
    Ref<Slider> replaySlider;
    void configure(const Fields& f) override;
};

} // namespace cf
