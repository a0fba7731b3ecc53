#pragma once
#include <array>
#include <string>

namespace cf {

class GameObject;

// What the garage shows of a truck, worked out from its template: the physics values that the
// drive model runs on, not numbers typed in for show.
struct TruckFigures {
    float topSpeedKmh = 0;   // the wheel motors' target spin on the tyres' radius
    float accelerationMs2 = 0; // the driven motors' force on the tyres, over the whole mass (m/s²)
    float grip = 0;          // tyre friction, raised by the down force per unit of weight
    float weightKg = 0;      // every body of the truck

    static constexpr std::array<const char*, 4> names{"TOP SPEED", "ACCELERATION", "GRIP", "WEIGHT"};
    std::array<float, 4> values() const { return {topSpeedKmh, accelerationMs2, grip, weightKg}; }
    // Each value as the garage prints it beside its bar.
    std::array<std::string, 4> texts() const;
};

// The figures of a truck template (its configured object tree); zeros where it lacks the parts.
TruckFigures figuresOf(const GameObject& truck, float gravity);

} // namespace cf
