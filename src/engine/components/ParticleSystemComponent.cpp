/*
 * Runs a particle effect from an object's transform. configure starts from a preset, lays the
 * data's overrides on top and builds the particle system from the result. After that, play and
 * stop switch emission, while update counts down a one-shot effect, moves the emitter to the
 * object and advances the particles by the scene's delta time.
 */
#include "engine/components/ParticleSystemComponent.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <bit>

namespace cf {
namespace {

using PresetFn = EmitterSettings (*)();

// Effects of one kind would move in lockstep with one seed; their places tell them apart.
std::uint32_t seedFor(const vec3& p) {
    // Hashes the bit patterns of the coordinates, so even a tiny difference in place changes the
    // input. The products wrap around, which is well defined for unsigned numbers, and the same
    // place gives the same seed again.
    return std::bit_cast<std::uint32_t>(p.x) * 73856093u ^ std::bit_cast<std::uint32_t>(p.y) * 19349663u ^
           std::bit_cast<std::uint32_t>(p.z) * 83492791u;
}

} // namespace

void ParticleSystemComponent::configure(const Fields& f) {
    const PresetFn make = f.getChoice<PresetFn>(
        "preset",
        {{"rain", rainPreset}, {"smoke", smokePreset}, {"sparks", sparksPreset}, {"gravel", gravelPreset}, {"dust", dustPreset}, {"glow", glowPreset},
         {"debris", debrisPreset}},
        smokePreset);
    preset = f.getString("preset", preset);
    playOnAwake = f.getBool("playOnAwake", playOnAwake);
    loop = f.getBool("loop", loop);
    duration = f.getFloat("duration", duration);
    if (duration <= 0) f.fail("duration", "must be above 0 seconds");
    // The preset's values become the defaults for the reads below, so data need name just the
    // settings it changes.
    EmitterSettings s = make();
    s.emissionRatePerS = f.getFloat("emissionRate", s.emissionRatePerS);
    if (s.emissionRatePerS < 0) f.fail("emissionRate", "must not be below 0");
    s.lifetimeS = f.getFloat("lifetime", s.lifetimeS);
    if (s.lifetimeS <= 0) f.fail("lifetime", "must be above 0 seconds");
    const vec2 speed = f.getVec2("startSpeed", vec2(s.startSpeedMinMps, s.startSpeedMaxMps));
    if (speed.x < 0 || speed.y < speed.x) f.fail("startSpeed", "must be [min, max] with 0 <= min <= max");
    s.startSpeedMinMps = speed.x;
    s.startSpeedMaxMps = speed.y;
    const vec2 size = f.getVec2("size", vec2(s.startSizeM, s.endSizeM));
    if (size.x < 0 || size.y < 0) f.fail("size", "must be [start, end] in metres, not below 0");
    s.startSizeM = size.x;
    s.endSizeM = size.y;
    s.coneAngleDegrees = f.getFloat("coneAngle", s.coneAngleDegrees);
    s.startColour = f.getColor("startColour", s.startColour);
    s.endColour = f.getColor("endColour", s.endColour);
    // Replaces the whole system, live particles and playing state included. The seed comes from
    // where the object stands now; moving it later does not change it.
    system_ = ParticleSystem(s, seedFor(transform().position()));
}

void ParticleSystemComponent::publishOperations(OperationTable& ops) {
    ops.add("play", [this] { play(); });
    ops.add("stop", [this] { stop(); });
}

void ParticleSystemComponent::onEnable() {
    follow();
    if (playOnAwake) play();
}

// Particles frozen while the object was off would reappear stale when it comes back.
void ParticleSystemComponent::onDisable() {
    // Emission does not resume by itself when the object comes back, unless playOnAwake is set.
    system_.stop();
    system_.clear();
}

void ParticleSystemComponent::play() {
    playedFor_ = 0;
    system_.play();
}

void ParticleSystemComponent::stop() { system_.stop(); }

void ParticleSystemComponent::update() {
    const float dt = scene().time().deltaTime;
    if (system_.isPlaying() && !loop) {
        playedFor_ += dt;
        // With a duration of 1 and frames of 0.25 s, the fourth update after play() stops
        // emission, before the system advances for that frame.
        if (playedFor_ >= duration) system_.stop();
    }
    // Comes after the countdown, so a one-shot effect that is not simulated still stops playing on
    // time.
    if (!simulate_) return;
    // The emitter is moved before the system advances, so this frame's particles start from the
    // object's present pose.
    follow();
    system_.update(dt);
}

void ParticleSystemComponent::follow() {
    system_.positionM = transform().position();
    system_.rotation = glm::mat3_cast(transform().rotation());
}

} // namespace cf
