#include "engine/components/AudioListener.h"

#include "engine/core/GameObject.h"
#include "engine/scene/Engine.h"

namespace cf {

void AudioListener::lateUpdate() {
    engine().audio().setListener(transform().position(), transform().forward(), transform().up());
}

} // namespace cf
