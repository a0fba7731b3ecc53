/*
 * Keeps a copy of the zone in the audio system in step with the public settings, under the id that
 * awake receives. Each late update sends the whole zone again, so an edit to its fields is heard
 * without a further call. With no id, switching on or off changes only the settings here.
 */
#include "engine/components/AudioReverbZone.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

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
    id_ = audio_.addReverbZone(zone);
}

void AudioReverbZone::setActive(bool on) {
    zone.enabled = on;
    if (id_) audio_.setReverbZone(*id_, zone);
}

void AudioReverbZone::lateUpdate() {
    zone.position = transform().position();
    if (id_) audio_.setReverbZone(*id_, zone);
}

// Clearing the id stops later calls from reaching a removed zone.
void AudioReverbZone::onDestroy() {
    if (id_) audio_.removeReverbZone(*id_);
    id_.reset();
}

} // namespace cf
