#pragma once
// Private to cf_audio: the effects extension's entry points, looked up at run time.
#include "engine/audio/ReverbZone.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <memory>

namespace cf {

struct Efx {
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    LPALAUXILIARYEFFECTSLOTF slotf = nullptr;

    // nullptr when the device has no effects extension.
    static std::unique_ptr<Efx> load(ALCdevice* device);
    // Makes `effect` an EAX reverb with the preset's parameters; false when the device refuses.
    bool loadReverb(ALuint effect, ReverbPreset preset) const;
};

} // namespace cf
