#pragma once

namespace cf {

// What whoever drives a truck asks of it for one physics step: the player's controls, the
// opponent's steering law, or a replay. The truck does not know which.
struct DriverInput {
    float throttle = 0; // -1 (full reverse) .. 1 (full forward)
    float steer = 0;    // -1 full left .. 1 full right
    float brake = 0;    // 0..1, locks the wheels above 0.1
    bool handBrake = false; // locks the wheels and cuts the drive
};

} // namespace cf
