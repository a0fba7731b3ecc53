#include "engine/components/AudioReverbZone.h"

#include "engine/core/Fields.h"
#include "engine/scene/Engine.h"

namespace cf {

void AudioReverbZone::configure(const Fields& f) {
    zone.minDistance = f.getFloat("minDistance", zone.minDistance);
    zone.maxDistance = f.getFloat("maxDistance", zone.maxDistance);
    if (f.has("preset")) {
        const auto preset = reverbPresetFromName(f.getString("preset"));
        if (!preset) f.fail("preset", "names no reverb preset (arena, garage, room, hangar, cave, plain, city, generic)");
        zone.preset = *preset;
    }
}

void AudioReverbZone::awake() {
    zone.position = transform().position();
    zone.enabled = false; // until onEnable
    id_ = engine().audio().addReverbZone(zone);
}

void AudioReverbZone::setActive(bool on) {
    zone.enabled = on;
    if (id_) engine().audio().setReverbZone(*id_, zone);
}

void AudioReverbZone::lateUpdate() {
    zone.position = transform().position();
    if (id_) engine().audio().setReverbZone(*id_, zone);
}

void AudioReverbZone::onDestroy() {
    if (id_) engine().audio().removeReverbZone(*id_);
    id_.reset();
}

} // namespace cf
