/*
 * Turns the node children of an object into a road mesh: the links between them give an ordered
 * chain, the chain gives points, and a curve through the points is lofted. Waking or an explicit
 * refresh finds the chain again, while the per-frame check only compares positions along the chain
 * already held. A changed link or an added node therefore shows only after a refresh.
 */
#include "engine/spline/SplinePath.h"

#include "engine/components/Colliders.h"
#include "engine/components/MeshRenderer.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/spline/SplineNode.h"

#include <algorithm>

namespace cf {

void SplinePath::configure(const Fields& f) {
    if (f.has("profile")) loft.profile = f.getVec2s("profile");
    // Checked even when the field is absent, so a profile set beforehand must also have two
    // points.
    if (loft.profile.size() < 2) f.fail("profile", "needs at least two points, left to right");
    loft.segmentCount = f.getInt("segmentCount", loft.segmentCount);
    if (loft.segmentCount < 0) f.fail("segmentCount", "must not be negative");
    loft.sampleSpacingM = f.getFloat("sampleSpacing", loft.sampleSpacingM);
    if (loft.sampleSpacingM < 0.05f) f.fail("sampleSpacing", "must be at least 0.05 m");
}

void SplinePath::awake() {
    refreshStartAndEnd();
}

// Nodes are moved by whoever shapes the road, at any time of the frame; one look per frame
// keeps the mesh in step without every mover having to ask.
void SplinePath::lateUpdate() {
    // Positions are in this object's axes, so moving the whole path is not in itself a change. A
    // node whose reference has gone empty shortens the list and also causes a rebuild.
    if (nodePositions() != builtFrom_) rebuild();
}

SplineNode& SplinePath::appendNode() {
    // Counts all children, not only nodes: with three children present the new one is "Node3".
    const size_t index = transform().children().size();
    GameObject& node = scene().createObject("Node" + std::to_string(index), &transform());
    SplineNode& component = node.addComponent<SplineNode>();
    scene().awaken(node);
    return component;
}

std::vector<Ref<SplineNode>> SplinePath::findChain() const {
    std::vector<SplineNode*> nodes;
    for (Transform* child : transform().children())
        if (auto* node = child->gameObject().getComponent<SplineNode>()) nodes.push_back(node);
    const auto isSomeonesPrevious = [&](const SplineNode* n) {
        return std::any_of(nodes.begin(), nodes.end(),
                           [n](const SplineNode* o) { return o->previous.get() == n; });
    };
    // Searches from the back, so a new node that is still unlinked counts as the end and would
    // form a chain by itself. If every node is another's previous, there is no end and the chain
    // stays empty.
    const auto end = std::find_if(nodes.rbegin(), nodes.rend(),
                                  [&](SplineNode* n) { return !isSomeonesPrevious(n); });
    std::vector<Ref<SplineNode>> chain;
    for (SplineNode* n = end == nodes.rend() ? nullptr : *end; n; n = n->previous.get()) {
        // Links are data: one that loops or leaves this path ends the chain there.
        if (chain.size() == nodes.size() ||
            std::find(nodes.begin(), nodes.end(), n) == nodes.end()) {
            Log::warning("spline: " + gameObject().name +
                         ": the node links loop or leave the path at " + n->gameObject().name);
            break;
        }
        chain.emplace_back(n);
    }
    // The walk went from end to start: for A, B, C linked in order it collected C, B, A.
    std::reverse(chain.begin(), chain.end());
    return chain;
}

void SplinePath::refreshStartAndEnd() {
    chain_ = findChain();
    rebuild();
}

SplineNode* SplinePath::startNode() const {
    return chain_.empty() ? nullptr : chain_.front().get();
}
SplineNode* SplinePath::endNode() const {
    return chain_.empty() ? nullptr : chain_.back().get();
}

std::vector<vec3> SplinePath::nodePositions() const {
    std::vector<vec3> points;
    for (const Ref<SplineNode>& node : chain_)
        if (SplineNode* n = node.get())
            points.push_back(transform().inverseTransformPoint(n->transform().position()));
    return points;
}

void SplinePath::rebuild() {
    builtFrom_ = nodePositions();
    // The member `loft` hides the function of that name, hence the qualifier.
    mesh_ = cf::loft(SplineCurve(builtFrom_), loft);
    if (auto* renderer = gameObject().getComponent<MeshRenderer>()) renderer->setMesh(mesh_);
    if (auto* collider = gameObject().getComponent<MeshColliderComponent>())
        collider->setMesh(mesh_.positions, mesh_.indices);
}

} // namespace cf
