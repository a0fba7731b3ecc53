#pragma once

namespace cf {

// What whoever drives a truck asks of it for one physics step: the player's controls, the
// opponent's steering law, or a replay. The truck does not know which.
struct DriverInput {
    float throttle = 0;  // -1 (full reverse) .. 1 (full forward); the sum of pedal and stick may reach 2
    float steer = 0;     // -1 full left .. 1 full right (likewise)
    float brake = 0;     // locks the wheels above 0.1 together with the hand brake
    float handBrake = 0; // 0..1: above 0.1 it cuts the drive
    bool pedalHeld = false; // a pedal is held: the engine sounds at full volume
};

// Whoever drives a truck.
class Driver {
public:
    virtual ~Driver() = default;
    // The input for the physics step of `dt` seconds.
    virtual DriverInput drive(float dt) = 0;
};

} // namespace cf
