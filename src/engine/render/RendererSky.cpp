// The sky behind the scene and the particles in front of it.
#include "engine/render/RendererImpl.h"

#include "engine/core/Log.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace cf {

// Fills whatever the scene left uncovered with one fullscreen draw, shaded along the view ray
// through each pixel. skyVariant supplies a program with only the star and cloud code this sky
// needs; if it returns null, the error is logged and the sky is skipped before depth or culling
// state is touched. Colours pass through toLinear because the fragment shader encodes its result
// with 1 / 2.2.
void Renderer::Impl::drawSky(const RenderScene& scene, const EyeView& eye) {
    const SkySettings& s = scene.sky;
    const int features = (s.starDensity > 0.0f ? kSkyStars : 0) | (s.cloudCover > 0.0f ? kSkyClouds : 0);
    std::string error;
    const SkyVariant* variant = skyVariant(features, error);
    if (!variant) {
        assert(false && "the sky shader variants compile");
        Log::error("sky shader: " + error);
        return;
    }
    const SkyUniforms& skyU = variant->u;
    variant->program.use();
    const glm::mat4 inverse = glm::inverse(eye.viewProj);
    glUniformMatrix4fv(skyU.invViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(skyU.cameraPos, 1, glm::value_ptr(eye.positionM));
    glUniform3fv(skyU.zenith, 1, glm::value_ptr(toLinear(s.zenithColour)));
    glUniform3fv(skyU.horizon, 1, glm::value_ptr(toLinear(s.horizonColour)));
    glUniform3fv(skyU.ground, 1, glm::value_ptr(toLinear(s.groundColour)));
    glUniform3fv(skyU.sunColour, 1, glm::value_ptr(toLinear(s.sunColour)));
    // The shader wants the direction towards the sun, hence the minus. A direction of almost no
    // length would normalise to NaN, so the sun then stands straight overhead.
    const glm::vec3 toSun = glm::length(scene.sun.direction) > 1e-6f
                                ? -glm::normalize(scene.sun.direction)
                                : glm::vec3(0.0f, 1.0f, 0.0f);
    glUniform3fv(skyU.sunDir, 1, glm::value_ptr(toSun));
    // x is the cosine of the disc's angular radius: 1 degree gives 0.99985, and the shader softens
    // the edge by 0.00015 either side. For stars, a density of 0.5 lights about 2% of the cells,
    // since the threshold is 1 - 0.04 * 0.5 = 0.98.
    glUniform4f(skyU.sunParams, std::cos(glm::radians(std::max(s.sunSizeDegrees, 0.01f))),
                std::clamp(s.sunGlow, 0.0f, 1.0f), std::clamp(s.starDensity, 0.0f, 1.0f),
                std::clamp(s.cloudCover, 0.0f, 1.0f));
    glUniform3fv(skyU.cloudColour, 1, glm::value_ptr(toLinear(s.cloudColour)));
    const Fog& fog = scene.fog;
    float fogAmount = 0.0f;
    if (fog.enabled) {
        // As fogged as the ground halfway to the far plane, so the horizon matches the floor.
        const float d = scene.camera.farM * 0.5f;
        // With farM 200, d is 100: a density of 0.01 gives 1 - exp(-1) = 0.63, and linear fog from
        // 50 to 250 gives 50 / 200 = 0.25. The 0.001 floor avoids a division by zero when start
        // and end coincide.
        fogAmount = fog.mode == FogMode::ExponentialSquared
                        ? 1.0f - std::exp(-(fog.densityPerM * d) * (fog.densityPerM * d))
                        : std::clamp((d - fog.startM) / std::max(fog.endM - fog.startM, 0.001f), 0.0f, 1.0f);
    }
    glUniform3fv(skyU.fogColour, 1, glm::value_ptr(toLinear(fog.colour)));
    glUniform1f(skyU.fogAmount, fogAmount * std::clamp(fog.opacity, 0.0f, 1.0f));
    // The sky's depth is exactly 1.0, equal to a buffer cleared to the far value, so GL_LESS would
    // reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    drawFullscreen();
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

// Rebuilds the quads on the CPU for this eye, alpha-blended systems first and additive ones
// second, with at most one draw for each kind. The scene behind must already be drawn, because
// blending reads its colour.
void Renderer::Impl::drawParticles(const RenderScene& scene, const EyeView& eye) {
    if (scene.particles.empty())
        return;
    const glm::vec3 right = scene.camera.right();
    const glm::vec3 up = scene.camera.up();
    // Unlit particles still dim at night: scale them by the brightness of the scene's light.
    const glm::vec3 light = scene.ambient.skyColour * scene.ambient.intensity +
                            scene.sun.colour * scene.sun.intensity * 0.6f;
    // White sky light at intensity 0.5 without sun gives 0.5. The floor of 0.15 keeps smoke
    // visible in the dark; additive particles skip this factor.
    const float dim = std::clamp(glm::dot(light, glm::vec3(0.3f, 0.5f, 0.2f)), 0.15f, 1.0f);

    particle.use();
    glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, glm::value_ptr(eye.viewProj));
    glEnable(GL_BLEND);
    // Without depth writes, a quad cannot cut holes in the ones drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (int pass = 0; pass < 2; ++pass) {
        const bool additive = pass == 1;
        particleVertices.clear();
        for (const ParticleSystem* system : scene.particles) {
            if (!system || system->settings.additive != additive)
                continue;
            const float stretch = system->settings.stretchWithVelocity;
            for (const Particle& p : system->particles()) {
                const float size = system->sizeAt(p);
                glm::vec4 colour = system->colourAt(p);
                if (!additive)
                    colour = glm::vec4(glm::vec3(colour) * dim, colour.a);
                glm::vec3 axisA = right * (size * 0.5f);
                glm::vec3 axisB = up * (size * 0.5f);
                // Stretched quads turn about their velocity to face the eye. Size 0.2 at 10 m/s
                // with stretch 0.05 is 0.2 wide and 10 * 0.05 + 0.2 = 0.7 long. Slower than 1 mm/s
                // there is no usable direction, so the plain billboard stays.
                if (stretch > 0.0f && glm::dot(p.velocityMps, p.velocityMps) > 1e-6f) {
                    const glm::vec3 along = p.velocityMps * (stretch * 0.5f);
                    const glm::vec3 toEye = eye.positionM - p.positionM;
                    glm::vec3 side = glm::cross(along, toEye);
                    const float sideLength = glm::length(side);
                    // Flying straight at or away from the eye leaves the cross product near zero.
                    side = sideLength > 1e-6f ? side / sideLength : right;
                    axisA = side * (size * 0.5f);
                    axisB = along + glm::normalize(along) * (size * 0.5f);
                }
                particleVertices.push_back({p.positionM - axisA - axisB, {0.0f, 0.0f}, colour});
                particleVertices.push_back({p.positionM + axisA - axisB, {1.0f, 0.0f}, colour});
                particleVertices.push_back({p.positionM + axisA + axisB, {1.0f, 1.0f}, colour});
                particleVertices.push_back({p.positionM - axisA + axisB, {0.0f, 1.0f}, colour});
            }
        }
        if (particleVertices.empty())
            continue;
        const std::size_t quads = particleVertices.size() / 4;
        stats.particles += static_cast<int>(quads);
        glBindVertexArray(particleVao);
        // Growth at least doubles: from 100 quads, 101 makes room for 200 and 500 for 500. The
        // index pattern is the same for any particles, so it is rebuilt only here; quad 1 uses 4,
        // 5, 6 and 4, 6, 7.
        if (quads > particleQuadCapacity) {
            particleQuadCapacity = std::max(quads, particleQuadCapacity * 2);
            std::vector<std::uint32_t> indices;
            indices.reserve(particleQuadCapacity * 6);
            for (std::uint32_t q = 0; q < particleQuadCapacity; ++q) {
                const std::uint32_t k = q * 4;
                indices.insert(indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
            }
            // The element buffer binding belongs to the vertex array, so particleVao must be bound
            // before this.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytesOf(indices), indices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(particleQuadCapacity * 4 * sizeof(ParticleVertex)),
                         nullptr, GL_STREAM_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytesOf(particleVertices), particleVertices.data());
        if (additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

} // namespace cf
