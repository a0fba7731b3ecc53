#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace cf {

// The camera the frame is drawn from. Looks along its local +z with +y up (left-handed).
struct Camera {
    glm::vec3 positionM{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fovYDegrees = 60.0f;  // vertical
    float nearM = 0.1f;
    float farM = 1000.0f;

    glm::vec3 forward() const { return rotation * glm::vec3(0.0f, 0.0f, 1.0f); }
    glm::vec3 up() const { return rotation * glm::vec3(0.0f, 1.0f, 0.0f); }
    glm::vec3 right() const { return rotation * glm::vec3(1.0f, 0.0f, 0.0f); }
    glm::mat4 view() const;
    glm::mat4 projection(float aspect) const;
};

// A rotation that looks from `from` at `target` with world +y up.
glm::quat lookRotation(const glm::vec3& from, const glm::vec3& target);

// A camera placement that the rig may pick.
struct VirtualCamera {
    bool enabled = true;
    int priority = 0;           // the highest enabled priority wins; ties go to the earlier
    float fovYDegrees = 60.0f;
    glm::vec3 positionM{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::optional<glm::vec3> lookAtM;  // overrides rotation when set
    float noiseGain = 0.0f;     // shake: 1 = about 1.8 degrees and 6 cm of wobble
    // Tells the cameras apart from frame to frame, when the list changes with the cameras
    // that are switched on; 0 tells them apart by their place in the list.
    std::uintptr_t id = 0;
};

// Drives the main camera from the best virtual camera, with an optional blend on a switch and
// smooth pseudo-random shake.
class CameraRig {
public:
    float blendSeconds = 0.0f;  // 0 cuts at once

    // Returns the chosen index, or nothing (main camera left as it was) when none is enabled.
    std::optional<std::size_t> update(std::span<const VirtualCamera> cameras, float dtSeconds,
                                      Camera& main);

private:
    std::optional<std::uintptr_t> active_;
    glm::vec3 blendFromPositionM_{0.0f};
    glm::quat blendFromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float blendFromFov_ = 60.0f;
    float blendElapsed_ = 0.0f;
    float timeSeconds_ = 0.0f;
};

// Smooth 1-D gradient noise in about -1..1, the same value for the same inputs.
float gradientNoise1D(float x, int seed);

// Six frustum planes (inward normals) for culling bounding spheres.
struct Frustum {
    glm::vec4 planes[6];
    static Frustum fromViewProjection(const glm::mat4& viewProjection);
    bool intersectsSphere(const glm::vec3& centre, float radius) const;
};

} // namespace cf
