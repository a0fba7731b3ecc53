/*
 * Converts between Euler angles and quaternions, wraps angles, and eases values towards a target.
 * toEuler and deltaAngle both rely on wrapAngle for their range. The functions keep no state;
 * smoothDamp's velocity belongs to the caller.
 */
#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace cf {

quat fromEuler(const vec3& degrees) {
    const vec3 r = glm::radians(degrees);
    const quat qx = glm::angleAxis(r.x, vec3(1, 0, 0));
    const quat qy = glm::angleAxis(r.y, vec3(0, 1, 0));
    const quat qz = glm::angleAxis(r.z, vec3(0, 0, 1));
    return qy * qx * qz;
}

vec3 toEuler(const quat& rotation) {
    const quat q = glm::normalize(rotation);
    // The rotated axes give the angles back: forward.y is -sin(x), while right.y and up.y are
    // cos(x) times sin(z) and cos(z), so atan2 cancels cos(x). That fails near 90 degrees of
    // pitch, where cos(x) vanishes.
    const vec3 forward = q * vec3(0, 0, 1);
    const vec3 right = q * vec3(1, 0, 0);
    const vec3 up = q * vec3(0, 1, 0);
    const float sinPitch = std::clamp(-forward.y, -1.0f, 1.0f);
    float x = std::asin(sinPitch);
    float y, z;
    if (std::abs(sinPitch) < 0.99999f) {
        y = std::atan2(forward.x, forward.z);
        z = std::atan2(right.y, up.y);
    } else {
        // Looking straight up or down: roll and yaw share one axis, put it all in yaw.
        z = 0;
        y = std::atan2(-right.z, right.x);
    }
    return {wrapAngle(glm::degrees(x)), wrapAngle(glm::degrees(y)), wrapAngle(glm::degrees(z))};
}

float wrapAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0.
    return a >= 360.0f ? 0.0f : a;
}

float deltaAngle(float from, float to) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, returned as -20.
    float d = wrapAngle(to - from);
    return d > 180.0f ? d - 360.0f : d;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 for large steps too.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0) == (result > target)) {
        // From 0 towards 10, a result of 10.2 lands here and becomes 10, with the velocity
        // cleared.
        result = target;
        velocity = dt > 0 ? (result - target) / dt : 0;
    }
    return result;
}

vec3 smoothDamp(const vec3& current, const vec3& target, vec3& velocity, float smoothTime,
                float dt) {
    return {smoothDamp(current.x, target.x, velocity.x, smoothTime, dt),
            smoothDamp(current.y, target.y, velocity.y, smoothTime, dt),
            smoothDamp(current.z, target.z, velocity.z, smoothTime, dt)};
}

float easeInOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace cf
