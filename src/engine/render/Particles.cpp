/*
 * Simulates particles on the CPU and supplies ready-made emitter settings. update ages and moves
 * the live particles, drops the expired ones and then, while playing, turns the emission rate into
 * a whole number of new ones through burst and emitOne. Settings are read again at each step, so a
 * change to gravity, drag, size or colour also reaches live particles, while starting position,
 * starting velocity and lifetime are fixed at birth. sizeAt and colourAt work out the look from
 * the age and store nothing.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

namespace cf {

// Seed 0 becomes 1, because an xorshift generator whose state is 0 yields 0 for ever.
ParticleSystem::ParticleSystem(EmitterSettings emitter, std::uint32_t seed)
    : settings(emitter), rng_(seed ? seed : 1) {
    particles_.reserve(settings.maxParticles);
}

// Advances the xorshift state and keeps its low 24 bits, which a float holds exactly, so the
// result lies in [0, 1) and is never rounded up to 1.
float ParticleSystem::random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ & 0xffffffu) / static_cast<float>(0x1000000);
}

void ParticleSystem::emitOne() {
    if (particles_.size() >= settings.maxParticles)
        return;
    const glm::vec3 box = settings.shapeHalfExtentsM *
                          glm::vec3(random01() * 2.0f - 1.0f, random01() * 2.0f - 1.0f,
                                    random01() * 2.0f - 1.0f);
    // A direction uniformly inside the cone around `direction`.
    glm::vec3 axis = glm::length(settings.direction) > 1e-6f ? glm::normalize(settings.direction)
                                                            : glm::vec3(0.0f, 1.0f, 0.0f);
    // The helper must not be parallel to the axis, or the cross product below would vanish; x
    // takes over when the axis is nearly vertical.
    const glm::vec3 helper =
        std::abs(axis.y) < 0.99f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 u = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 v = glm::cross(axis, u);
    const float cosMax = std::cos(glm::radians(std::clamp(settings.coneAngleDegrees, 0.0f, 180.0f)));
    // Equal steps of the cosine cover equal areas of the sphere, so an even draw here keeps
    // directions from crowding around the axis. For a 60 degree cone cosMax is 0.5, and a draw of
    // 0.5 gives 0.75, about 41 degrees off the axis.
    const float cosTheta = 1.0f - random01() * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random01() * 6.2831853f;
    const glm::vec3 dir = axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
    const float speed = settings.startSpeedMinMps +
                        (settings.startSpeedMaxMps - settings.startSpeedMinMps) * random01();
    Particle p;
    p.positionM = positionM + rotation * box;
    p.velocityMps = rotation * dir * speed;
    p.ageS = 0.0f;
    // Jitter shortens the life: 2 s with jitter 0.2 gives 1.6 to 2 s. The floor of 1 ms keeps the
    // division by lifetimeS in sizeAt and colourAt valid.
    p.lifetimeS = std::max(1e-3f, settings.lifetimeS *
                                      (1.0f - settings.lifetimeJitter * random01()));
    particles_.push_back(p);
}

void ParticleSystem::burst(std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        emitOne();
}

void ParticleSystem::update(float dtSeconds) {
    if (dtSeconds <= 0.0f)
        return;
    // Clamped at 0 so that a long step stops a particle instead of reversing it: drag 1.5 over 1 s
    // gives 0, not -0.5.
    const float drag = std::max(0.0f, 1.0f - settings.dragPerS * dtSeconds);
    for (Particle& p : particles_) {
        p.ageS += dtSeconds;
        p.velocityMps = (p.velocityMps + settings.gravityMps2 * dtSeconds) * drag;
        p.positionM += p.velocityMps * dtSeconds;
    }
    // Comes before emission, so that expired particles free their places under maxParticles and
    // new ones keep age 0 until the next step.
    std::erase_if(particles_, [](const Particle& p) { return p.ageS >= p.lifetimeS; });
    if (playing_) {
        // The fraction left over waits for the next step: 25 per second at 1/60 s adds about 0.42,
        // so the third step emits one and keeps 0.25. Particles refused at the cap are not owed
        // later.
        emitDebt_ += settings.emissionRatePerS * dtSeconds;
        const auto count = static_cast<std::uint32_t>(emitDebt_);
        emitDebt_ -= static_cast<float>(count);
        burst(count);
    }
}

float ParticleSystem::sizeAt(const Particle& p) const {
    const float t = std::clamp(p.ageS / p.lifetimeS, 0.0f, 1.0f);
    return settings.startSizeM + (settings.endSizeM - settings.startSizeM) * t;
}

glm::vec4 ParticleSystem::colourAt(const Particle& p) const {
    const float t = std::clamp(p.ageS / p.lifetimeS, 0.0f, 1.0f);
    return glm::mix(settings.startColour, settings.endColour, t);
}

EmitterSettings rainPreset() {
    EmitterSettings s;
    // At most about 1500 * 1.2 = 1800 drops live at once, below the cap of 2400. With these speeds
    // a drop falls roughly 13 to 23 m before it expires.
    s.emissionRatePerS = 1500.0f;
    s.lifetimeS = 1.2f;
    s.lifetimeJitter = 0.3f;
    s.shapeHalfExtentsM = {18.0f, 1.0f, 18.0f};
    s.direction = {0.05f, -1.0f, 0.02f};
    s.coneAngleDegrees = 2.0f;
    s.startSpeedMinMps = 14.0f;
    s.startSpeedMaxMps = 17.0f;
    s.gravityMps2 = {0.0f, -4.0f, 0.0f};
    s.startSizeM = 0.02f;
    s.endSizeM = 0.02f;
    s.startColour = {0.75f, 0.8f, 0.9f, 0.45f};
    s.endColour = {0.75f, 0.8f, 0.9f, 0.45f};
    s.stretchWithVelocity = 0.04f;
    s.maxParticles = 2400;
    return s;
}

EmitterSettings smokePreset() {
    EmitterSettings s;
    s.emissionRatePerS = 25.0f;
    s.lifetimeS = 3.0f;
    s.shapeHalfExtentsM = {0.2f, 0.1f, 0.2f};
    s.direction = {0.0f, 1.0f, 0.0f};
    s.coneAngleDegrees = 20.0f;
    s.startSpeedMinMps = 0.8f;
    s.startSpeedMaxMps = 1.6f;
    // Upward gravity makes the smoke rise; against drag 0.5 the speed settles near 0.6 / 0.5 = 1.2
    // m/s.
    s.gravityMps2 = {0.0f, 0.6f, 0.0f};
    s.dragPerS = 0.5f;
    s.startSizeM = 0.4f;
    s.endSizeM = 2.5f;
    s.startColour = {0.3f, 0.3f, 0.3f, 0.6f};
    s.endColour = {0.5f, 0.5f, 0.5f, 0.0f};
    s.maxParticles = 120;
    return s;
}

// The direction stays at the default +y, so the emitter's rotation has to turn +y onto the wanted
// axis.
EmitterSettings sparksPreset() {
    EmitterSettings s;
    s.emissionRatePerS = 200.0f;
    s.lifetimeS = 0.5f;
    s.lifetimeJitter = 0.5f;
    s.coneAngleDegrees = 50.0f;
    s.startSpeedMinMps = 3.0f;
    s.startSpeedMaxMps = 8.0f;
    s.gravityMps2 = {0.0f, -9.81f, 0.0f};
    s.startSizeM = 0.05f;
    s.endSizeM = 0.02f;
    s.startColour = {1.0f, 0.85f, 0.4f, 1.0f};
    s.endColour = {1.0f, 0.3f, 0.05f, 0.0f};
    s.stretchWithVelocity = 0.02f;
    s.additive = true;
    s.maxParticles = 300;
    return s;
}

EmitterSettings gravelPreset() {
    EmitterSettings s;
    s.emissionRatePerS = 80.0f;
    s.lifetimeS = 1.0f;
    s.shapeHalfExtentsM = {0.3f, 0.05f, 0.1f};
    // Thrown towards the emitter's -z and about 31 degrees upwards; the default gravity brings it
    // down again.
    s.direction = {0.0f, 0.6f, -1.0f};
    s.coneAngleDegrees = 25.0f;
    s.startSpeedMinMps = 2.0f;
    s.startSpeedMaxMps = 6.0f;
    s.startSizeM = 0.06f;
    s.endSizeM = 0.05f;
    s.startColour = {0.35f, 0.27f, 0.2f, 1.0f};
    s.endColour = {0.35f, 0.27f, 0.2f, 0.6f};
    s.maxParticles = 200;
    return s;
}

EmitterSettings dustPreset() {
    EmitterSettings s;
    s.emissionRatePerS = 30.0f;
    s.lifetimeS = 1.4f;
    s.lifetimeJitter = 0.4f;
    s.shapeHalfExtentsM = {0.35f, 0.05f, 0.15f};
    // Puffs climb off the ground as they grow: a quad that sinks into the floor shows a
    // straight cut where the depth test clips it.
    s.direction = {0.0f, 0.9f, -1.0f};
    s.coneAngleDegrees = 30.0f;
    s.startSpeedMinMps = 1.0f;
    s.startSpeedMaxMps = 3.0f;
    s.gravityMps2 = {0.0f, 0.8f, 0.0f};
    s.dragPerS = 1.5f;
    s.startSizeM = 0.3f;
    s.endSizeM = 1.4f;
    s.startColour = {0.55f, 0.44f, 0.32f, 0.45f};
    s.endColour = {0.6f, 0.5f, 0.4f, 0.0f};
    s.maxParticles = 80;
    return s;
}

EmitterSettings glowPreset() {
    EmitterSettings s;
    // A fixed number of still, overlapping quads (rate x lifetime, no jitter) so the halo
    // neither flickers nor drifts.
    s.emissionRatePerS = 4.0f;
    s.lifetimeS = 1.0f;
    s.lifetimeJitter = 0.0f;
    s.startSpeedMinMps = 0.0f;
    s.startSpeedMaxMps = 0.0f;
    s.gravityMps2 = glm::vec3(0.0f);
    s.startSizeM = 7.0f;
    s.endSizeM = 7.0f;
    s.startColour = {1.0f, 0.85f, 0.6f, 0.12f};
    s.endColour = {1.0f, 0.85f, 0.6f, 0.12f};
    s.additive = true;
    // About 4 quads live at a time, so the cap does not cut the steady halo.
    s.maxParticles = 8;
    return s;
}

EmitterSettings debrisPreset() {
    EmitterSettings s;
    // With a rate of 0 update emits nothing even while playing; particles come from burst, which
    // stops adding at 150 live ones.
    s.emissionRatePerS = 0.0f;
    s.lifetimeS = 2.0f;
    s.shapeHalfExtentsM = {0.3f, 0.3f, 0.3f};
    s.coneAngleDegrees = 70.0f;
    s.startSpeedMinMps = 3.0f;
    s.startSpeedMaxMps = 9.0f;
    s.startSizeM = 0.15f;
    s.endSizeM = 0.12f;
    s.startColour = {0.45f, 0.42f, 0.38f, 1.0f};
    s.endColour = {0.4f, 0.38f, 0.35f, 0.0f};
    s.maxParticles = 150;
    return s;
}

} // namespace cf
