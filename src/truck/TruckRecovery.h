#pragma once
#include "engine/core/Component.h"

#include <string>

namespace cf {

class MonsterTruckController;
class Transform;

// Stops the truck's chassis and every wheel and joint body hung below it.
void bringToRest(Transform& truck);

// Keeps a truck in the world: while it stands on drivable ground inside the run's play area at
// a sane speed it remembers that pose; once it leaves the area, drops below the floor or goes
// faster than any truck can drive, it is put back there at rest, with a log line.
class TruckRecovery : public Component {
public:
    float maxSpeed = 60;      // m/s; faster is a fall or a blow-up, not driving
    float boundsMargin = 4;   // m past the play area's edge that still counts as inside
    float floorMargin = 3;    // m below the floor that counts as fallen through
    float safeUprightness = 0.7f; // 0..1, the truck's up axis · world up to count as on its wheels
    float dropHeight = 0.5f;  // m above the safe pose that a recovered truck is put at

    void configure(const Fields& f) override;
    void start() override;
    void fixedUpdate() override;

    int recoveries() const { return recoveries_; }

private:
    // Why the truck must go back, or empty while it is where it belongs.
    std::string fault() const;
    bool safeHere();
    void recover(const std::string& why);

    MonsterTruckController* controller_ = nullptr;
    vec3 safePosition_{0};
    quat safeRotation_{1, 0, 0, 0};
    int recoveries_ = 0;
};

} // namespace cf
