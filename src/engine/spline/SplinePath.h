#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/spline/Loft.h"

#include <vector>

namespace cf {

class SplineNode;

// A road lofted along a chain of nodes, the children of this object linked each to the one
// before it. The mesh, in this object's axes, goes to the object's MeshRenderer and
// MeshCollider when there are such (list the path first, so that the collider never wakes on
// the renderer's stand-in shape), and is rebuilt whenever a node of the chain moves.
class SplinePath : public Component {
  public:
    LoftSettings loft; // the profile, segmentCount and sampling of the road

    void configure(const Fields& f) override;
    void awake() override;
    void lateUpdate() override;

    // A new node at the end of the children: a child of this object, at its position. It is
    // not linked yet; set its `previous`, then refresh.
    SplineNode& appendNode();
    // Takes the chain again from the links (the end is the last child node that no node
    // names as its previous; the start is where the links stop) and rebuilds the road.
    void refreshStartAndEnd();

    SplineNode* startNode() const;
    SplineNode* endNode() const;
    // The chain from start to end, as the last refresh found it.
    const std::vector<Ref<SplineNode>>& chain() const { return chain_; }
    const MeshData& mesh() const { return mesh_; }

  private:
    std::vector<Ref<SplineNode>> findChain() const;
    std::vector<vec3> nodePositions() const; // in this object's axes
    void rebuild();

    std::vector<Ref<SplineNode>> chain_;
    std::vector<vec3> builtFrom_;
    MeshData mesh_;
};

} // namespace cf
