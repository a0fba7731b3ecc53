/*
 * Keeps a road of spline groups under the truck by adding at one end and freeing at the other. The
 * first group is built at start; each update then compares the truck's z with the newest group's
 * middle node, starts another group at its last node once that is passed, and frees groups from
 * the old end. newGroup records a group in both currentGroup and groups_, so the front of the
 * deque is the oldest group and the back the newest.
 */
#include "world/RoadGenerator.h"

#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "engine/spline/SplinePath.h"
#include "world/SplineGroupGenerator.h"

namespace cf {

void RoadGenerator::configure(const Fields& f) {
    splineGroup = f.prefab("splineGroup");
    if (!splineGroup) f.fail("splineGroup", "needs the road's group template");
    // newGroup dereferences the generator component untested, so a template without one must be
    // rejected here.
    const GameObject& group = splineGroup->asset();
    if (!group.getComponent<SplineGroupGenerator>() || !group.getComponent<SplinePath>())
        f.fail("splineGroup", "must name a template with a SplineGroupGenerator and a SplinePath");
    freeBehind = f.getFloat("freeBehind", freeBehind);
    if (freeBehind < 0) f.fail("freeBehind", "must not be negative");
}

void RoadGenerator::start() {
    // Drawn once and handed to each group, so that the whole run shares one noise offset.
    yOffset = engine().random().randomFloat(0, 9999);
    SplineGroupGenerator& first = newGroup(vec3(0));
    first.nodes[1]->setPosition(vec3(0, 0, 20));
    first.generateSplineGroup();
    if (GameObject* bound = first.bound.get()) bound->setActive(true);
    // A level run from z = -60 to z = 20 to start on.
    first.nodes[0]->setPosition(vec3(0, 0, -60));
    first.nodes[1]->setPosition(vec3(0, 0, 20));
}

void RoadGenerator::update() {
    GameObject* player = truck();
    if (!player) return;
    const float z = player->transform().position().z;
    // One group a frame at most: a truck that jumps far ahead gets the rest on later frames.
    GameObject* newest = currentGroup.get();
    const auto* group = newest ? newest->getComponent<SplineGroupGenerator>() : nullptr;
    // The middle index rounds down: five nodes give node 2.
    if (group && z > group->nodes[group->nodes.size() / 2]->position().z) generateNextGroup();
    freeGroupsBehind(z);
}

void RoadGenerator::generateNextGroup() {
    GameObject* newest = currentGroup.get();
    const auto* last = newest ? newest->getComponent<SplineGroupGenerator>() : nullptr;
    if (!last) return;
    newGroup(last->nodes.back()->position()).generateSplineGroup();
}

SplineGroupGenerator& RoadGenerator::newGroup(const vec3& at) {
    GameObject& group = scene().instantiate(*splineGroup, at, quat(1, 0, 0, 0), &transform());
    auto& generator = *group.getComponent<SplineGroupGenerator>();
    generator.offSetY = yOffset;
    currentGroup = &group;
    groups_.emplace_back(&group);
    return generator;
}

// The newest group always stays: the next one starts from its end.
void RoadGenerator::freeGroupsBehind(float truckZ) {
    // With freeBehind at 150, a group ending at z = 100 goes once the truck reaches z = 250. The
    // first group kept ends the pass; a reference whose object is already gone is simply dropped.
    while (groups_.size() > 1) {
        GameObject* oldest = groups_.front().get();
        const auto* group = oldest ? oldest->getComponent<SplineGroupGenerator>() : nullptr;
        if (group && group->nodes.back()->position().z > truckZ - freeBehind) return;
        if (group)
            for (const ObjectRef& placed : group->placed()) scene().destroy(placed.get());
        scene().destroy(oldest);
        groups_.pop_front();
    }
}

GameObject* RoadGenerator::truck() {
    if (!truck_) truck_ = scene().findWithTag("Player");
    return truck_.get();
}

} // namespace cf
