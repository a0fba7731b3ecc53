/*
 * Finds OpenAL's effects functions at run time and uses them to turn an effect object into one of
 * the engine's reverb presets. load() yields either a full table of function pointers or nothing,
 * so loadReverb() calls them without null checks. Both rely on the AL library's state:
 * loadReverb() reads and clears the error of the current context.
 */
#include "engine/audio/Efx.h"

#include <AL/efx-presets.h>

namespace cf {
namespace {

template <typename Fn>
bool lookUp(Fn& fn, const char* name) {
    // The pointer type is deduced from the member passed in, so each name must be paired with the
    // member of its own signature.
    fn = reinterpret_cast<Fn>(alGetProcAddress(name));
    return fn != nullptr;
}

EFXEAXREVERBPROPERTIES presetProperties(ReverbPreset preset) {
    switch (preset) {
    case ReverbPreset::Room: return EFX_REVERB_PRESET_ROOM;
    case ReverbPreset::Arena: return EFX_REVERB_PRESET_ARENA;
    case ReverbPreset::Hangar: return EFX_REVERB_PRESET_HANGAR;
    // Garage borrows the parking-lot preset; the other cases use the preset of the same name.
    case ReverbPreset::Garage: return EFX_REVERB_PRESET_PARKINGLOT;
    case ReverbPreset::Cave: return EFX_REVERB_PRESET_CAVE;
    case ReverbPreset::Plain: return EFX_REVERB_PRESET_PLAIN;
    case ReverbPreset::City: return EFX_REVERB_PRESET_CITY;
    // Generic leaves the switch and shares the final return with any value outside the enum.
    case ReverbPreset::Generic: break;
    }
    return EFX_REVERB_PRESET_GENERIC;
}

} // namespace

std::unique_ptr<Efx> Efx::load(ALCdevice* device) {
    if (!alcIsExtensionPresent(device, ALC_EXT_EFX_NAME)) {
        return nullptr;
    }
    auto efx = std::make_unique<Efx>();
    // The chain stops at the first name that is not found, and the partly filled table is then
    // discarded.
    const bool complete = lookUp(efx->genEffects, "alGenEffects") &&
                          lookUp(efx->deleteEffects, "alDeleteEffects") &&
                          lookUp(efx->effecti, "alEffecti") && lookUp(efx->effectf, "alEffectf") &&
                          lookUp(efx->effectfv, "alEffectfv") &&
                          lookUp(efx->genSlots, "alGenAuxiliaryEffectSlots") &&
                          lookUp(efx->deleteSlots, "alDeleteAuxiliaryEffectSlots") &&
                          lookUp(efx->sloti, "alAuxiliaryEffectSloti") &&
                          lookUp(efx->slotf, "alAuxiliaryEffectSlotf");
    return complete ? std::move(efx) : nullptr;
}

bool Efx::loadReverb(ALuint effect, ReverbPreset preset) const {
    // AL holds on to an error until it is read, so a leftover from earlier calls would otherwise
    // look like a refusal of this effect.
    alGetError();
    // The type has to be set first, because the EAX parameters below are valid only for an effect
    // of this type.
    effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    const EFXEAXREVERBPROPERTIES p = presetProperties(preset);
    effectf(effect, AL_EAXREVERB_DENSITY, p.flDensity);
    effectf(effect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
    effectf(effect, AL_EAXREVERB_GAIN, p.flGain);
    effectf(effect, AL_EAXREVERB_GAINHF, p.flGainHF);
    effectf(effect, AL_EAXREVERB_GAINLF, p.flGainLF);
    effectf(effect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
    effectf(effect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
    effectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
    effectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    effectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    effectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
    effectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    effectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    effectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
    effectf(effect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
    effectf(effect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
    effectf(effect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
    effectf(effect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
    effectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    effectf(effect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
    effectf(effect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
    effectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    effecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    // One check covers all the setters, since AL keeps the first error until it is read. On false
    // the effect may be partly set. A slot holds its own copy of an effect's parameters, so the
    // effect must be attached again before a change is heard.
    return alGetError() == AL_NO_ERROR;
}

} // namespace cf
