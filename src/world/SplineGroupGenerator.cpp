#include "world/SplineGroupGenerator.h"

#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/random/Random.h"
#include "engine/scene/Engine.h"
#include "engine/spline/SplineNode.h"
#include "engine/spline/SplinePath.h"

namespace cf {

void SplineGroupGenerator::configure(const Fields& f) {
    for (GameObject* node : f.objects("nodes")) {
        if (!node || !node->getComponent<SplineNode>()) f.fail("nodes", "must name objects with a SplineNode");
        nodes.push_back(&node->transform());
    }
    if (nodes.size() < 2) f.fail("nodes", "needs the group's two first nodes");
    groupLength = f.getInt("groupLength", groupLength);
    if (groupLength < 0) f.fail("groupLength", "must not be negative");
    peakObjects = f.prefabs("peakObjects");
    bound = f.object("bound");
    resolutionY = f.getFloat("resolutionY", resolutionY);
    factorY = f.getFloat("factorY", factorY);
    factorZ = f.getFloat("factorZ", factorZ);
    refuelTemplate = f.prefab("refuelTemplate");
    creditTemplate = f.prefab("creditTemplate");
}

void SplineGroupGenerator::generateSplineGroup() {
    splineFormer = gameObject().getComponent<SplinePath>();
    if (!splineFormer) return; // refused by the data check of the road's template
    for (int k = 0; k < groupLength; ++k) addNode();
    for (size_t i = 2; i < nodes.size(); ++i) positionNode(*nodes[i]);
    // The last node takes the height of the one before it but keeps its own run, so the group
    // ends level, as the next one begins. On top of the node before, the road would end along
    // its last slope and meet the next group's level start in a kink that throws trucks up.
    if (nodes.size() > 2) {
        const vec3 before = nodes[nodes.size() - 2]->localPosition();
        Transform& last = *nodes.back();
        const vec3 own = last.localPosition();
        last.setLocalPosition(vec3(own.x, before.y, own.z));
    }
    splineFormer->refreshStartAndEnd();
    generateProps();
}

void SplineGroupGenerator::addNode() {
    SplineNode& node = splineFormer->appendNode();
    ++splineFormer->loft.segmentCount;
    node.previous = nodes.back()->gameObject().getComponent<SplineNode>();
    nodes.push_back(&node.transform());
}

void SplineGroupGenerator::positionNode(Transform& node) {
    const SplineNode* self = node.gameObject().getComponent<SplineNode>();
    const SplineNode* previous = self ? self->previous.get() : nullptr;
    if (!previous) return;
    const vec3 p = previous->transform().localPosition();
    // Sampled at the previous node's height (and, with factorZ, a little at its distance).
    const float h = Random::perlin((p.y + offSetY) * factorY, previous->transform().position().z * factorZ);
    const int dz = engine().random().randomInt(10, 20);
    node.setLocalPosition(vec3(p.x, p.y + (h - 0.5f) * resolutionY, p.z + static_cast<float>(dz)));
}

void SplineGroupGenerator::generateProps() {
    Random& random = engine().random();
    int n = random.randomInt(20, 30); // nodes to the next fuel can
    int c = 0;                        // nodes since the money run began or ended
    int r = 0;                        // money pick-ups in the present run
    const vec3 lift(0, 2, 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Transform& node = *nodes[i];
        if (--n <= 0) {
            if (refuelTemplate) place(*refuelTemplate, node.position() + lift, node.rotation());
            n = random.randomInt(20, 25);
        }
        if (++c >= 15) {
            if (creditTemplate) place(*creditTemplate, node.position() + lift, node.rotation());
            const int b = random.randomInt(5, 10);
            if (r + 1 > b) r = c = 0;
            else ++r;
        }
        const bool inner = i > 0 && i + 1 < nodes.size();
        if (inner && node.position().y > nodes[i - 1]->position().y && node.position().y > nodes[i + 1]->position().y &&
            random.randomInt(0, 10) <= 4 && !peakObjects.empty()) {
            const int k = random.randomInt(0, static_cast<int>(peakObjects.size()));
            place(*peakObjects[static_cast<size_t>(k)], node.position(), node.rotation());
        }
    }
}

void SplineGroupGenerator::place(const Prefab& prefab, const vec3& position, const quat& rotation) {
    placed_.emplace_back(&scene().instantiate(prefab, position, rotation));
}

} // namespace cf
