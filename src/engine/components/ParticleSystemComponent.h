#pragma once
#include "engine/core/Component.h"
#include "engine/render/Particles.h"

#include <string>

namespace cf {

// A particle effect on an object: one of the renderer's presets, emitting from the object's
// position along its rotation. Particles live in game time, so slow motion slows them too.
// Data may override the preset's emissionRate (per s), lifetime (s), startSpeed ([min, max]
// m/s), size ([start, end] m), coneAngle (degrees), startColour and endColour (RGBA): a
// shower seen across a stadium needs bigger, faster sparks than one at a wheel.
class ParticleSystemComponent : public Component {
public:
    // `simulate` false: plays and stops as ever, but makes no particles (nobody sees them).
    explicit ParticleSystemComponent(bool simulate = true) : simulate_(simulate) {}

    std::string preset = "smoke"; // rain, smoke, sparks, gravel or debris
    bool playOnAwake = false;     // starts whenever the object is switched on
    bool loop = true;
    float duration = 1; // s of emission per play() when not looping

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Starts emitting (again from the full duration when not looping).
    void play();
    // Stops emitting; live particles finish their lives.
    void stop();
    bool isPlaying() const { return system_.isPlaying(); }
    float emissionRate() const { return system_.settings.emissionRatePerS; } // per s
    void setEmissionRate(float perSecond) { system_.settings.emissionRatePerS = perSecond; }

    const ParticleSystem& system() const { return system_; }

private:
    void follow();

    ParticleSystem system_;
    bool simulate_;
    float playedFor_ = 0; // s since play()
};

} // namespace cf
