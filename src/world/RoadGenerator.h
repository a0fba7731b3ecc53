#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <deque>

namespace cf {

class Prefab;
class SplineGroupGenerator;

// The endless hill road: a first group when the road is switched on, then a new group at the
// end of the newest whenever the player's truck passes that group's middle. Groups wholly
// more than `freeBehind` behind the truck are freed with their pick-ups and decorations, so
// a drive of any length holds a few groups only.
class RoadGenerator : public Component {
public:
    const Prefab* splineGroup = nullptr; // carries a SplineGroupGenerator and a SplinePath
    ObjectRef currentGroup;              // the newest group
    float yOffset = 0;                   // noise offset of the run
    float freeBehind = 150;              // m behind the truck that a group's end must lie to go

    void configure(const Fields& f) override;
    void start() override;
    void update() override;

    void generateNextGroup();
    // The groups alive, oldest first.
    const std::deque<ObjectRef>& groups() const { return groups_; }

private:
    SplineGroupGenerator& newGroup(const vec3& at);
    void freeGroupsBehind(float truckZ);
    GameObject* truck();

    std::deque<ObjectRef> groups_;
    ObjectRef truck_;
};

} // namespace cf
