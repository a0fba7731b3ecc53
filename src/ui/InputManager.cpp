#include "ui/InputManager.h"

#include "engine/core/Fields.h"
#include "engine/ui/Controls.h"

namespace cf {

void InputManager::configure(const Fields& f) { replaySlider = f.component<Slider>("replaySlider"); }

} // namespace cf
