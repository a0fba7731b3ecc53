#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/Curve.h"
#include "engine/core/Component.h"

#include <array>
#include <vector>

namespace cf {

class AudioSourceComponent;
class MonsterTruckController;

// The layered engine sound: looping sources for the front and the rear of the truck, each in an
// on-throttle and an off-throttle variant, faded and pitched along curves of the truck's revs.
// It lives on the object the controller switches with the engine, so a truck that is off is
// silent. Entry i of a group's sources, clips and curves belong together.
class SoundManager : public Component {
public:
    MonsterTruckController* mc = nullptr;
    bool interiorCamera = false; // play the interior clips instead of the exterior ones
    bool on = true;              // start the sources playing
    std::vector<AudioSourceComponent*> frontONCarAudioSource, rearONCarAudioSource;
    std::vector<AudioSourceComponent*> frontOFFCarAudioSource, rearOFFCarAudioSource;
    std::vector<ClipPtr> EXT_FrontON, EXT_FrontOFF, EXT_RearON, EXT_RearOFF;
    std::vector<ClipPtr> INT_FrontON, INT_FrontOFF, INT_RearON, INT_RearOFF;
    // The controller's own engine loop as heard in the cab: with the interior clips it takes
    // the loop's place, so the cab hears no outside engine. None: the loop keeps its clip.
    ClipPtr INT_EngineLoop;
    // Volume ceilings (0..1) of the revs; their count is the number of sources faded per group.
    std::vector<Curve> frontONCurve, rearONCurve, frontOFFCurve, rearOFFCurve;
    // Playback rates of the revs.
    std::vector<Curve> frontONPitchCurve, rearONPitchCurve, frontOFFPitchCurve, rearOFFPitchCurve;

    void configure(const Fields& f) override;
    // Sources stop once the engine, switched off, has died away (the controller fades them);
    // switched on again they start together from the top, as at creation, so the layers stay
    // in step with each other.
    void onEnable() override;
    // After every update: the controller's engine step and, in a replay, the recorded revs.
    void lateUpdate() override;

    void initializeAudioSources();
    void calculateVolume();
    void calculatePitch();

    float revs() const { return RPMpercentage; }
    bool throttleHeard() const { return onGas; }

private:
    struct Group;
    // Front ON, rear ON, front OFF, rear OFF: the order the layers are set and faded in.
    std::array<Group, 4> groups();

    float RPMpercentage = 0; // 0 at the truck's lowest revs .. 1 at its highest
    bool onGas = false;
};

} // namespace cf
