/*
 * Hands the object's position, forward and up directions to the audio system every late update.
 */
#include "engine/components/AudioListener.h"

#include "engine/core/GameObject.h"
#include "engine/audio/AudioSystem.h"

namespace cf {

void AudioListener::lateUpdate() {
    audio_.setListener(transform().position(), transform().forward(), transform().up());
}

} // namespace cf
