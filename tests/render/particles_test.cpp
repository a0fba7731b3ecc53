/*
 * Steps particle emitters through simulated time and checks emission, lifetime, the cap, starting
 * motion and changes over life, then the ready-made presets. Most tests begin with one steady
 * emitter and alter the settings they are about, so the expected counts follow from simple
 * arithmetic. Continuous emission needs play(), whereas burst() adds particles at once without it,
 * and update() does the ageing and moving.
 */
#include "engine/render/Particles.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

EmitterSettings steady() {
    EmitterSettings s;
    s.emissionRatePerS = 100.0f;
    // A ten-second life without jitter outlasts the short runs, so counts change through emission
    // alone unless a test shortens it.
    s.lifetimeS = 10.0f;
    s.lifetimeJitter = 0.0f;
    s.maxParticles = 10000;
    return s;
}

void run(ParticleSystem& system, float seconds, float dt = 0.01f) {
    // The small margin absorbs rounding in the summed t, which could otherwise end just short of
    // the target and add an extra step.
    for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
        system.update(dt);
}

TEST(ParticleSystem, EmitsAtItsRateOnlyWhilePlaying) {
    ParticleSystem system(steady());
    run(system, 1.0f);
    EXPECT_TRUE(system.particles().empty()) << "not playing yet";
    system.play();
    run(system, 1.0f);
    EXPECT_NEAR(static_cast<double>(system.particles().size()), 100.0, 2.0);
    system.stop();
    run(system, 1.0f);
    // Stopping ends emission but leaves the living particles alone, so the count stays near 100
    // s^-1 * 1 s.
    EXPECT_NEAR(static_cast<double>(system.particles().size()), 100.0, 2.0);
}

TEST(ParticleSystem, ParticlesDieAtTheEndOfTheirLifetime) {
    EmitterSettings s = steady();
    s.lifetimeS = 0.5f;
    ParticleSystem system(s);
    system.burst(20);
    // The two runs bracket the 0.5 s lifetime: the particles are 0.45 s old here and 0.55 s old
    // after the next one.
    run(system, 0.45f);
    EXPECT_EQ(system.particles().size(), 20u);
    run(system, 0.1f);
    EXPECT_TRUE(system.particles().empty());
}

TEST(ParticleSystem, NeverExceedsItsCap) {
    EmitterSettings s = steady();
    s.maxParticles = 30;
    ParticleSystem system(s);
    system.burst(100);
    system.play();
    run(system, 1.0f);
    EXPECT_EQ(system.particles().size(), 30u);
}

TEST(ParticleSystem, StartsInsideTheShapeAlongTheConeAndFalls) {
    EmitterSettings s = steady();
    s.shapeHalfExtentsM = {1.0f, 0.0f, 2.0f};
    s.direction = {0.0f, 0.0f, 1.0f};
    s.coneAngleDegrees = 0.0f;
    s.startSpeedMinMps = s.startSpeedMaxMps = 3.0f;
    s.gravityMps2 = {0.0f, -10.0f, 0.0f};
    ParticleSystem system(s);
    system.positionM = {5.0f, 1.0f, 0.0f};
    system.burst(50);
    for (const Particle& p : system.particles()) {
        EXPECT_LE(std::abs(p.positionM.x - 5.0f), 1.0f);
        EXPECT_LE(std::abs(p.positionM.z), 2.0f);
        // Velocity is checked before the first update, since gravity would already have changed
        // it. A zero cone angle and equal speed limits leave no random part.
        EXPECT_NEAR(glm::distance(p.velocityMps, glm::vec3(0, 0, 3)), 0.0f, 1e-4f);
    }
    system.update(0.5f);
    for (const Particle& p : system.particles())
        EXPECT_NEAR(p.velocityMps.y, -5.0f, 1e-4f);
}

TEST(ParticleSystem, SizeAndColourFollowTheLife) {
    EmitterSettings s = steady();
    s.lifetimeS = 2.0f;
    s.startSizeM = 1.0f;
    s.endSizeM = 3.0f;
    s.startColour = {1, 0, 0, 1};
    s.endColour = {0, 0, 1, 0};
    ParticleSystem system(s);
    system.burst(1);
    // One second of a two-second life is the midpoint, so size and colour must be the averages of
    // their start and end values.
    system.update(1.0f);
    const Particle& p = system.particles().front();
    EXPECT_NEAR(system.sizeAt(p), 2.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(system.colourAt(p), glm::vec4(0.5f, 0, 0.5f, 0.5f)), 0.0f, 1e-5f);
}

TEST(ParticlePresets, RainFallsAsStreaksAndSparksGlow) {
    const EmitterSettings rain = rainPreset();
    EXPECT_LT(rain.direction.y, 0.0f);
    EXPECT_GT(rain.stretchWithVelocity, 0.0f);
    EXPECT_GT(rain.shapeHalfExtentsM.x, 5.0f) << "rain fills the space around the camera";
    EXPECT_TRUE(sparksPreset().additive);
    EXPECT_GT(smokePreset().endSizeM, smokePreset().startSizeM);
    for (const EmitterSettings& s : {rain, smokePreset(), sparksPreset(), gravelPreset(), dustPreset(), glowPreset(),
                                     debrisPreset()}) {
        EXPECT_GT(s.lifetimeS, 0.0f);
        EXPECT_GT(s.maxParticles, 0u);
    }
}

TEST(ParticlePresets, AGlowHaloHoldsStillWithAFixedNumberOfQuads) {
    ParticleSystem glow(glowPreset());
    glow.positionM = glm::vec3(3, 20, -4);
    glow.play();
    // Two seconds of running let births and deaths balance before the reference count is taken.
    // The later tolerance of one allows a birth and a death to fall in different frames.
    for (int frame = 0; frame < 120; ++frame) glow.update(1.0f / 60.0f);
    const std::size_t settled = glow.particles().size();
    EXPECT_GT(settled, 0u);
    for (int frame = 0; frame < 120; ++frame) {
        glow.update(1.0f / 60.0f);
        EXPECT_NEAR(static_cast<float>(glow.particles().size()), static_cast<float>(settled), 1.0f) << "a flickering halo";
        for (const Particle& p : glow.particles()) EXPECT_EQ(p.positionM, glow.positionM);
    }
}

} // namespace
} // namespace cf
