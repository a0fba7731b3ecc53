#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace cf {

class Prefab;
class SplinePath;

// One group of the hill road: a short chain of nodes whose heights follow Perlin noise, the
// road lofted along it by the group's SplinePath, and its fuel cans, money and crest
// decorations.
class SplineGroupGenerator : public Component {
public:
    SplinePath* splineFormer = nullptr;
    std::vector<Transform*> nodes; // chain order; the template's two nodes first
    int groupLength = 20;          // nodes appended per group
    std::vector<const Prefab*> peakObjects; // crest decorations
    ObjectRef bound;               // shown by the first group of a run only
    float offSetY = 0;             // noise offset of the run
    float resolutionY = 100;       // m of height per unit of noise away from its middle
    float factorY = 0.1f;          // noise frequency over height, 1/m
    // Noise frequency over distance, 1/m. Sampled at the height alone (0), the noise has
    // heights where it gives back 0.5 and holds them: once the road finds one it stays flat
    // for good. A little distance in the sample moves those heights along the road.
    float factorZ = 0;
    const Prefab* refuelTemplate = nullptr; // named "Refuel"
    const Prefab* creditTemplate = nullptr; // named "Credit"

    void configure(const Fields& f) override;

    void generateSplineGroup();
    void addNode();
    void positionNode(Transform& node);
    void generateProps();

    // The pick-ups and decorations this group placed (they have no parent), so that the road
    // can free them with the group.
    const std::vector<ObjectRef>& placed() const { return placed_; }

private:
    void place(const Prefab& prefab, const vec3& position, const quat& rotation);
    std::vector<ObjectRef> placed_;
};

} // namespace cf
