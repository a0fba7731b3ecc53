/*
 * Builds view and projection matrices, picks and blends cameras, and derives culling planes.
 * CameraRig::update writes its result into the main Camera, and reads that same pose back as the
 * start of the next blend, so the rig must run before view() is taken for the frame. lookRotation
 * and gradientNoise1D feed it aim and shake.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cf {

glm::mat4 Camera::view() const {
    return glm::lookAtLH(positionM, positionM + forward(), up());
}

// Left-handed with clip depth from -w to w; the near and far planes in Frustum::fromViewProjection
// rely on that depth range.
glm::mat4 Camera::projection(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearM, farM);
}

glm::quat lookRotation(const glm::vec3& from, const glm::vec3& target) {
    glm::vec3 forward = target - from;
    // This compares the squared length, so points closer than about 1e-5 give the identity instead
    // of a division by almost zero in normalize.
    if (glm::dot(forward, forward) < 1e-10f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    forward = glm::normalize(forward);
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Within about 2.6 degrees of vertical, up x forward nearly vanishes, so +z stands in as the
    // up hint.
    if (std::abs(glm::dot(forward, up)) > 0.999f)
        up = glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));
    const glm::vec3 trueUp = glm::cross(forward, right);
    // The columns are where local x, y and z end up. For forward (0,0,1), right is (1,0,0) and
    // trueUp (0,1,0), which gives the identity.
    return glm::quat_cast(glm::mat3(right, trueUp, forward));
}

float gradientNoise1D(float x, int seed) {
    const auto gradient = [seed](std::int32_t cell) {
        std::uint32_t h = static_cast<std::uint32_t>(cell) * 374761393u +
                          static_cast<std::uint32_t>(seed) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        // Maps the low 16 bits to a slope: 0 gives -1 and 65535 gives 1.
        return static_cast<float>(h & 0xffffu) / 32767.5f - 1.0f;
    };
    const float cellF = std::floor(x);
    const auto cell = static_cast<std::int32_t>(cellF);
    const float t = x - cellF;
    const float a = gradient(cell) * t;
    const float b = gradient(cell + 1) * (t - 1.0f);
    const float fade = t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
    // Slopes of 1 and -1 give 0.5 at mid-cell, so doubling stretches the peak to 1.
    return 2.0f * (a + (b - a) * fade);
}

std::optional<std::size_t> CameraRig::update(std::span<const VirtualCamera> cameras,
                                             float dtSeconds, Camera& main) {
    timeSeconds_ += dtSeconds;
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i].enabled && (!best || cameras[i].priority > cameras[*best].priority))
            best = i;
    if (!best) {
        // Forgetting the key makes the next enabled camera cut in rather than blend from an old
        // pose.
        active_.reset();
        return best;
    }
    // Adding 1 to the place in the list keeps the key of the first camera from being 0.
    const std::uintptr_t key = cameras[*best].id ? cameras[*best].id : *best + 1;
    if (key != active_) {
        // Starting from the main camera's present pose lets a switch in the middle of a blend
        // carry on without a jump.
        blendFromPositionM_ = main.positionM;
        blendFromRotation_ = main.rotation;
        blendFromFov_ = main.fovYDegrees;
        // With no earlier camera the blend counts as already finished.
        blendElapsed_ = active_ ? 0.0f : blendSeconds;
        active_ = key;
    }
    const VirtualCamera& cam = cameras[*best];
    glm::vec3 position = cam.positionM;
    glm::quat rotation = cam.lookAtM ? lookRotation(position, *cam.lookAtM) : cam.rotation;
    float fov = cam.fovYDegrees;

    blendElapsed_ += dtSeconds;
    if (blendSeconds > 0.0f && blendElapsed_ < blendSeconds) {
        const float t = std::clamp(blendElapsed_ / blendSeconds, 0.0f, 1.0f);
        const float eased = t * t * (3.0f - 2.0f * t);
        position = glm::mix(blendFromPositionM_, position, eased);
        rotation = glm::slerp(blendFromRotation_, rotation, eased);
        fov = blendFromFov_ + (fov - blendFromFov_) * eased;
    }

    if (cam.noiseGain > 0.0f) {
        constexpr float kFrequencyHz = 7.0f;
        constexpr float kAngleDegrees = 1.8f;
        constexpr float kOffsetM = 0.06f;
        const float t = timeSeconds_ * kFrequencyHz;
        const glm::vec3 angles = glm::radians(kAngleDegrees * cam.noiseGain) *
                                 glm::vec3(gradientNoise1D(t, 1), gradientNoise1D(t, 2),
                                           gradientNoise1D(t, 3));
        // Multiplying on the right turns about the camera's own axes; being after the blend, shake
        // is not eased.
        rotation = rotation * glm::quat(angles);
        position += rotation * (kOffsetM * cam.noiseGain *
                                glm::vec3(gradientNoise1D(t, 4), gradientNoise1D(t, 5), 0.0f));
    }
    main.positionM = position;
    main.rotation = glm::normalize(rotation);
    main.fovYDegrees = fov;
    return best;
}

Frustum Frustum::fromViewProjection(const glm::mat4& m) {
    Frustum f;
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // Inside means -w <= x <= w, and likewise for y and z; each bound is one sum or difference of
    // rows.
    f.planes[0] = row3 + row0;
    f.planes[1] = row3 - row0;
    f.planes[2] = row3 + row1;
    f.planes[3] = row3 - row1;
    f.planes[4] = row3 + row2;
    f.planes[5] = row3 - row2;
    // Dividing all four parts by the normal's length makes the plane equation a true distance,
    // which the sphere test compares with a radius.
    for (glm::vec4& p : f.planes)
        p /= glm::length(glm::vec3(p));
    return f;
}

bool Frustum::intersectsSphere(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius)
            return false;
    // A sphere outside near a corner can still pass, but one that touches the volume is not
    // rejected.
    return true;
}

} // namespace cf
