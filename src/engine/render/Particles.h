#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace cf {

struct EmitterSettings {
    float emissionRatePerS = 20.0f;
    float lifetimeS = 2.0f;
    float lifetimeJitter = 0.2f;             // 0..1 fraction of lifetime removed at random
    glm::vec3 shapeHalfExtentsM{0.0f};       // particles start anywhere in this box
    glm::vec3 direction{0.0f, 1.0f, 0.0f};   // centre of the velocity cone, emitter space
    float coneAngleDegrees = 15.0f;
    float startSpeedMinMps = 1.0f;
    float startSpeedMaxMps = 2.0f;
    glm::vec3 gravityMps2{0.0f, -9.81f, 0.0f};
    float dragPerS = 0.0f;                   // velocity loses this fraction per second
    float startSizeM = 0.2f;
    float endSizeM = 0.4f;
    glm::vec4 startColour{1.0f};             // sRGB + alpha
    glm::vec4 endColour{1.0f, 1.0f, 1.0f, 0.0f};
    float stretchWithVelocity = 0.0f;        // > 0 draws streaks this many seconds of travel long
    bool additive = false;                   // glowing sparks instead of alpha-blended smoke
    bool worldSpace = true;                  // live particles stay put when the emitter moves
    std::uint32_t maxParticles = 500;
};

struct Particle {
    glm::vec3 positionM;
    glm::vec3 velocityMps;
    float ageS;
    float lifetimeS;
};

// A CPU particle emitter; the renderer draws every live particle as a camera-facing quad.
class ParticleSystem {
public:
    explicit ParticleSystem(EmitterSettings settings = {}, std::uint32_t seed = 1);

    EmitterSettings settings;
    glm::vec3 positionM{0.0f};
    glm::mat3 rotation{1.0f};  // of the emitter's box and cone

    void play() { playing_ = true; }
    // Stops emitting; live particles finish their lives.
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // Emits `count` at once (debris, gravel bursts), playing or not.
    void burst(std::uint32_t count);
    void clear() { particles_.clear(); }
    void update(float dtSeconds);

    const std::vector<Particle>& particles() const { return particles_; }
    float sizeAt(const Particle& p) const;
    glm::vec4 colourAt(const Particle& p) const;

private:
    void emitOne();
    float random01();

    std::vector<Particle> particles_;
    float emitDebt_ = 0.0f;
    std::uint32_t rng_;
    bool playing_ = false;
};

// Presets; each returns settings meant for the system's position given in the comment.
EmitterSettings rainPreset();    // position it above the camera each frame
EmitterSettings smokePreset();   // at an exhaust or a burning wreck
EmitterSettings sparksPreset();  // at a scrape contact, pointing along the normal
EmitterSettings gravelPreset();  // behind a spinning tyre
EmitterSettings dustPreset();    // behind a tyre on dirt: soft puffs that grow and fade
EmitterSettings glowPreset();    // at a lamp head: a steady halo
EmitterSettings debrisPreset();  // at a crash point; use burst()

} // namespace cf
