#include "truck/TireSmoke.h"

#include "engine/components/ParticleSystemComponent.h"
#include "engine/core/GameObject.h"

namespace cf {

void TireSmoke::awake() {
    smoke = gameObject().getComponent<ParticleSystemComponent>();
    if (smoke) smoke->stop();
}

// Every physics step of a skid asks again: a system already playing keeps its puffs going.
void TireSmoke::playSmoke() {
    if (smoke && !smoke->isPlaying()) smoke->play();
}

void TireSmoke::stopSmoke() {
    if (smoke && smoke->isPlaying()) smoke->stop();
}

bool TireSmoke::smoking() const { return smoke && smoke->isPlaying(); }

} // namespace cf
