#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace cf {

class Prefab;
class SplinePath;
class StadiumGenerator;

// The race inside a stadium: the two checkpoint lists the trucks follow. Fixed stadiums list
// their checkpoints in the editor; the procedural stadium lays a point-to-point track out
// from a preset, lofts a road along its nodes and mirrors it across the stadium's z middle
// line for the opponent.
class RaceTrackGenerator : public Component {
  public:
    vec2 stadiumXBounds{0};              // (min, max) usable world x, m
    vec2 stadiumZBounds{0};              // (min, max) usable world z, m
    std::vector<Transform*> nodes;       // the track's nodes in chain order
    std::vector<Transform*> checkPoints; // the player's, in the order they are passed
    std::vector<Transform*> checkPointsOpponent;
    Ref<SplinePath> splineFormer;               // on this object; lofts the road along `nodes`
    int splineCount = 0;                        // nodes to append
    vec3 playerStartPosition{0};                // world, m
    vec3 playerStartRotation{0};                // Euler degrees
    int trackPreset = 0;                        // 0..3
    Transform* trackModel = nullptr;            // holds the player's checkpoints and jumps
    const Prefab* checkpointTemplate = nullptr; // a trigger "CHECKPOINT" with a child "Marker"
    Ref<StadiumGenerator> stadiumGen;
    ObjectRef t2; // the opponent's copy of trackModel
    std::vector<const Prefab*> trackJumpsElements;
    std::vector<float> standardY; // yaw, degrees, per entry of trackJumpsElements

    void configure(const Fields& f) override;

    // Lays the whole track out, once per run. Needs the spline path on this object, the two
    // first nodes, `trackModel` (empty, from data) and `checkpointTemplate`.
    void generateTrack();
    bool generated() const { return generated_; }

    // The steps of generateTrack, in its order.
    void setupTrackPreset(int preset);
    void addNode();
    void positionNodes();
    void setElements();
    void reflectTrack();
    void findOpponentCheckpoints();

  private:
    void placeCheckpoint(const Transform& node);
    // One group of jumps along a straight from `from` towards `to`; `count` is the drawn n.
    void placeJumps(const Transform& from, const Transform& to, int count, float extraYaw);

    bool generated_ = false;
};

} // namespace cf
