#include "truck/Wheel.h"

#include "engine/components/AudioSourceComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"

namespace cf {

void Wheel::configure(const Fields& f) {
    wheelHitAudio = f.component<AudioSourceComponent>("wheelHitAudio");
}

void Wheel::onCollisionEnter(const Collision& c) {
    grounded = true;
    landed(c.impulse.y / Time::fixedDeltaTime);
}

void Wheel::landed(float a) {
    if (a <= 200) return;
    landingForce = a;
    ++landings;
    if (!wheelHitAudio) return;
    // Above 1500 N the thump keeps the loudness of the previous one.
    if (const float b = a / 1500; b <= 1) {
        wheelHitAudio->setVolume(b);
        wheelHitAudio->setPitch(1 + 0.1f * b);
    }
    wheelHitAudio->play();
}

} // namespace cf
