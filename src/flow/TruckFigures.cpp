/*
 * Works out a truck's garage figures from its object tree. One recursive walk sums the masses and
 * picks the tyre; figuresOf then combines them with the drive settings found on the root object,
 * and texts rounds the results for display.
 */
#include "flow/TruckFigures.h"

#include "engine/components/Colliders.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/GameObject.h"
#include "truck/MonsterTruckController.h"

#include <cmath>
#include <cstdio>

namespace cf {
namespace {

struct Parts {
    float massKg = 0;
    float tyreRadiusM = 0, tyreFriction = 0;
};

void collect(const GameObject& o, Parts& parts) {
    if (const auto* rb = o.getComponent<Rigidbody>()) parts.massKg += rb->settings.mass;
    // The largest sphere collider counts as the tyre, and its friction is taken with its radius so
    // that both describe the same collider.
    if (const auto* tyre = o.getComponent<SphereColliderComponent>(); tyre && tyre->radius > parts.tyreRadiusM) {
        parts.tyreRadiusM = tyre->radius;
        parts.tyreFriction = tyre->material.friction;
    }
    for (const Transform* child : o.transform().children()) collect(child->gameObject(), parts);
}

std::string rounded(float value, const char* unit) { return std::to_string(std::lround(value)) + unit; }

} // namespace

std::array<std::string, 4> TruckFigures::texts() const {
    char grip[16];
    std::snprintf(grip, sizeof grip, "%.2f", this->grip);
    char accel[16];
    std::snprintf(accel, sizeof accel, "%.1f m/s2", accelerationMs2);
    return {rounded(topSpeedKmh, " km/h"), accel, grip, rounded(weightKg, " kg")};
}

TruckFigures figuresOf(const GameObject& truck, float gravity) {
    Parts parts;
    collect(truck, parts);
    const auto* drive = truck.getComponent<MonsterTruckController>();
    TruckFigures f;
    f.weightKg = parts.massKg;
    // Radius and mass are divisors below; without them or a controller only the weight is filled
    // in.
    if (!drive || parts.tyreRadiusM <= 0 || parts.massKg <= 0) return f;
    const float drivenWheels = drive->allWheelDrive ? 4.0f : 2.0f;
    // Degrees per second become radians, then m/s, then km/h: 1000 deg/s on a 0.8 m tyre gives
    // about 50 km/h.
    f.topSpeedKmh = drive->angularSpeed * 3.14159265f / 180 * parts.tyreRadiusM * 3.6f;
    f.accelerationMs2 = drive->torque * drivenWheels / parts.tyreRadiusM / parts.massKg;
    f.grip = parts.tyreFriction * (1 + drive->downForce / (parts.massKg * std::abs(gravity)));
    return f;
}

} // namespace cf
