#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cf {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// Euler angles in degrees, applied about z, then x, then y (a yaw of 90 turns +z towards +x,
// a positive pitch turns +z towards -y).
quat fromEuler(const vec3& degrees);
// The inverse of fromEuler, each angle in [0, 360).
vec3 toEuler(const quat& rotation);

// An angle in degrees wrapped to [0, 360).
float wrapAngle(float degrees);
// The shortest signed difference from `from` to `to`, in (-180, 180].
float deltaAngle(float from, float to);

float moveTowards(float current, float target, float maxDelta);
// Critically damped approach of `target`; `velocity` carries state between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
vec3 smoothDamp(const vec3& current, const vec3& target, vec3& velocity, float smoothTime,
                float dt);
float easeInOut(float t);

} // namespace cf
