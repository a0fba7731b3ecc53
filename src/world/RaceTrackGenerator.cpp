/*
 * Lays out a race track from a preset and builds the opponent's mirrored copy beside it. The
 * preset decides how many spline nodes are appended; the nodes are then placed, each one after the
 * first gets a checkpoint, and jumps are set along the straight legs of presets 0 and 1.
 * Everything placed goes under trackModel, whose children are finally twinned one by one. The
 * opponent's checkpoints are recognised by child index alone, so the checkpoints must be created
 * before anything else under the model.
 */
#include "world/RaceTrackGenerator.h"

#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "engine/spline/SplineNode.h"
#include "engine/spline/SplinePath.h"
#include "world/StadiumGenerator.h"

#include <array>

namespace cf {
namespace {

struct TrackPreset {
    int nodesAppended; // -1: drawn, 1 to 5
    float bestTime;    // s, the reference time of the track
};
// Indexed by trackPreset. Starting from two nodes, the presets end up with 2, 4, 4 and 3 to 7
// nodes.
constexpr std::array<TrackPreset, 4> trackPresets{{{0, 7}, {2, 15}, {2, 20}, {-1, 12}}};

std::vector<Transform*> transforms(const Fields& f, std::string_view name) {
    std::vector<Transform*> out;
    for (GameObject* o : f.objects(name)) {
        if (!o) f.fail(name, "must not hold empty entries");
        out.push_back(&o->transform());
    }
    return out;
}

SplineNode* nodeOf(const Transform* t) {
    return t ? t->gameObject().getComponent<SplineNode>() : nullptr;
}

} // namespace

void RaceTrackGenerator::configure(const Fields& f) {
    stadiumXBounds = f.getVec2("stadiumXBounds", stadiumXBounds);
    stadiumZBounds = f.getVec2("stadiumZBounds", stadiumZBounds);
    nodes = transforms(f, "nodes");
    for (const Transform* node : nodes)
        if (!nodeOf(node))
            f.fail("nodes", "names " + node->gameObject().name + ", which has no SplineNode");
    checkPoints = transforms(f, "checkPoints");
    checkPointsOpponent = transforms(f, "checkPointsOpponent");
    splineFormer = gameObject().getComponent<SplinePath>();
    splineCount = f.getInt("splineCount", splineCount);
    playerStartPosition = f.getVec3("playerStartPosition", playerStartPosition);
    playerStartRotation = f.getVec3("playerStartRotation", playerStartRotation);
    trackPreset = f.getInt("trackPreset", trackPreset);
    if (trackPreset < 0 || trackPreset > 3) f.fail("trackPreset", "must be 0, 1, 2 or 3");
    GameObject* model = f.object("trackModel");
    trackModel = model ? &model->transform() : nullptr;
    checkpointTemplate = f.prefab("checkpointTemplate");
    stadiumGen = f.component<StadiumGenerator>("stadiumGen");
    if (f.has("stadiumGen") && !stadiumGen)
        f.fail("stadiumGen", "names an object without a StadiumGenerator");
    t2 = f.object("t2");
    trackJumpsElements = f.prefabs("trackJumpsElements");
    standardY = f.getFloats("standardY");
    // placeJumps uses one index for both lists, so a shorter yaw list would be read past its end.
    if (standardY.size() < trackJumpsElements.size())
        f.fail("standardY", "needs one yaw per entry of trackJumpsElements");
}

void RaceTrackGenerator::generateTrack() {
    // The model must be empty because checkpoints are later matched by child index from 0; this
    // also turns away a second call once pieces have been placed.
    if (!splineFormer || nodes.size() < 2 || !trackModel || !trackModel->gameObject().source() ||
        !trackModel->children().empty() || !checkpointTemplate) {
        Log::error(
            "race track: " + gameObject().name +
            " cannot lay a track out: it needs a SplinePath on its object, its first two nodes in "
            "'nodes', an empty 'trackModel' from data and a 'checkpointTemplate'");
        return;
    }
    // The order matters: the preset sets splineCount for the loop, positions must be final before
    // the spline is refreshed and the jumps are placed, and the mirror copies only what already
    // stands under the model.
    setupTrackPreset(trackPreset);
    for (int i = 0; i < splineCount; ++i)
        addNode();
    positionNodes();
    splineFormer->refreshStartAndEnd();
    setElements();
    reflectTrack();
    generated_ = true;
}

// Overwrites the configured splineCount. A preset outside the table changes nothing, and without a
// stadium only the reference time is skipped.
void RaceTrackGenerator::setupTrackPreset(int preset) {
    if (preset < 0 || preset >= static_cast<int>(trackPresets.size())) return;
    const TrackPreset& p = trackPresets[static_cast<size_t>(preset)];
    splineCount = p.nodesAppended >= 0 ? p.nodesAppended : engine().random().randomInt(1, 6);
    if (StadiumGenerator* stadium = stadiumGen.get()) stadium->bestTime = p.bestTime;
}

void RaceTrackGenerator::addNode() {
    SplinePath& path = *splineFormer.get();
    SplineNode& node = path.appendNode();
    path.loft.segmentCount += 1;
    // Linked before the push below; afterwards nodes.back() would be the new node itself.
    node.previous = nodes.empty() ? nullptr : nodeOf(nodes.back());
    nodes.push_back(&node.transform());
}

void RaceTrackGenerator::positionNodes() {
    const float xmin = stadiumXBounds.x, xmax = stadiumXBounds.y;
    const float zmin = stadiumZBounds.x, zmax = stadiumZBounds.y;
    const size_t n = nodes.size();
    nodes[0]->setLocalPosition(vec3(xmin, 0, zmin));
    playerStartPosition = nodes[0]->localPosition() + vec3(0, 2, 0);
    playerStartRotation = vec3(0, 90, 0);

    std::vector<vec3> layout; // nodes 1, 2, ... of the fixed presets
    if (trackPreset == 0)
        layout = {{xmax, 0, zmin}};
    else if (trackPreset == 1)
        layout = {{xmax, 0, zmin}, {xmax, 0, zmax * 0.5f}, {xmin, 0, zmax * 0.5f}};
    else if (trackPreset == 2)
        layout = {{xmax, 0, zmax * 0.3f}, {xmax, 0, zmax * 0.5f}, {xmin, 0, zmax * 0.8f}};
    if (trackPreset == 3) {
        // A wavy straight: even steps along x that stop one step short of xmax.
        const float step = (xmax - xmin) / static_cast<float>(n);
        for (size_t i = 1; i < n; ++i)
            nodes[i]->setLocalPosition(nodes[i - 1]->localPosition() + vec3(step, 0, 0));
        Random& random = engine().random();
        // A separate pass, because the loop above builds each node on the one before and a shift
        // in z would carry along the track. The first and last nodes stay in line. With x from 0
        // to 100 and five nodes, the step is 20 and the nodes stand at 0, 20, 40, 60 and 80.
        for (size_t i = 1; i + 1 < n; ++i) {
            const vec3 p = nodes[i]->localPosition();
            nodes[i]->setLocalPosition(vec3(p.x, p.y, p.z + random.randomFloat(-5, 5)));
        }
    } else {
        // Stops at whichever list ends first, so spare layout points are ignored and spare nodes
        // stay where they were.
        for (size_t i = 0; i < layout.size() && i + 1 < n; ++i)
            nodes[i + 1]->setLocalPosition(layout[i]);
    }
    // The start node gets no checkpoint. Only the first checkpoint is left active.
    for (size_t i = 1; i < n; ++i)
        placeCheckpoint(*nodes[i]);
    for (Transform* c : checkPoints)
        c->gameObject().setActive(false);
    if (!checkPoints.empty()) checkPoints.front()->gameObject().setActive(true);
}

// The generator's object stands at the origin unturned, so a node's local pose is its world one.
void RaceTrackGenerator::placeCheckpoint(const Transform& node) {
    GameObject& c = scene().instantiate(*checkpointTemplate, node.localPosition(), node.localRotation(),
                                        trackModel);
    checkPoints.push_back(&c.transform());
}

void RaceTrackGenerator::setElements() {
    Random& random = engine().random();
    // Gives 2 or 3, and is drawn for every preset, even those that place no jumps.
    const int n = random.randomInt(2, 4);
    if (trackPreset == 0 || trackPreset == 1) placeJumps(*nodes[0], *nodes[1], n, 0);
    if (trackPreset == 1) {
        const int m = random.randomInt(1, 4);
        // The return leg runs from node 2 to node 3, but placeJumps steps towards larger x, so it
        // is given the leg from its xmin end and the jumps are turned by 180 degrees. Preset 1 has
        // these nodes because it appends two to the first two.
        placeJumps(*nodes[3], *nodes[2], m, 180);
    }
}

// The count shrinks as the index grows, so n = 2 places one jump and n = 3 two.
void RaceTrackGenerator::placeJumps(const Transform& from, const Transform& to, int count,
                                    float extraYaw) {
    if (trackJumpsElements.empty()) return;
    Random& random = engine().random();
    const vec3 start = from.position();
    const float x1 = to.position().x;
    // The division is by the shrunken count, so the spacing is uneven. From x = 0 to 100 with a
    // count of 3, the first jump stands at 15 and the second at 15 + 85 / 2 * 1 = 57.5. Only the x
    // of `to` is used: the leg must run along x, at the height and z of `from`.
    for (int j = 0; j < count; --count, ++j) {
        const auto k =
            static_cast<size_t>(random.randomInt(0, static_cast<int>(trackJumpsElements.size())));
        const float x =
            start.x + 15 + (x1 - start.x - 15) / static_cast<float>(count) * static_cast<float>(j);
        scene().instantiate(*trackJumpsElements[k], vec3(x, start.y, start.z),
                            fromEuler(vec3(0, standardY[k] + extraYaw, 0)), trackModel);
    }
}

void RaceTrackGenerator::reflectTrack() {
    const float zmax = stadiumZBounds.y;
    GameObject& copy = scene().instantiate(trackModel->gameObject(), &transform());
    // The copy is offset by zmax + 20 and flipped in z. With an unturned model at z = 0 and zmax =
    // 40, a piece at z = 10 gets its twin at 60 - 10 = 50.
    copy.transform().setPosition(trackModel->position() + vec3(0, 0, zmax + 20));
    copy.transform().setRotation(trackModel->rotation());
    copy.transform().setLocalScale(vec3(1, 1, -1));
    // Copies of the pieces as they stand now, in child order (the checkpoints come first).
    // Each piece is also turned over its own x: physics cannot mirror a shape and a mirrored
    // matrix would draw it inside out, while pieces symmetric across their direction of
    // travel (every checkpoint and jump) look and collide the same either way.
    for (Transform* piece : trackModel->children()) {
        GameObject& twin = scene().instantiate(piece->gameObject(), &copy.transform());
        twin.transform().setLocalPosition(piece->localPosition());
        twin.transform().setLocalRotation(piece->localRotation());
        twin.transform().setLocalScale(piece->localScale() * vec3(-1, 1, 1));
        twin.setActive(piece->gameObject().activeSelf());
    }
    t2 = &copy;
    findOpponentCheckpoints();
}

void RaceTrackGenerator::findOpponentCheckpoints() {
    GameObject* twin = t2.get();
    if (!twin) return;
    const std::vector<Transform*>& pieces = twin->transform().children();
    // Twins were made in the order of the model's children, so twin i belongs to checkpoint i and
    // the jumps come after them.
    for (size_t i = 0; i < checkPoints.size() && i < pieces.size(); ++i) {
        checkPointsOpponent.push_back(pieces[i]);
        pieces[i]->gameObject().setActive(false);
    }
    if (!checkPointsOpponent.empty()) checkPointsOpponent.front()->gameObject().setActive(true);
    // The markers go off on all of the opponent's checkpoints, so that one activated later still
    // shows none.
    for (Transform* c : checkPointsOpponent)
        if (GameObject* marker = c->gameObject().find("Marker")) marker->setActive(false);
}

} // namespace cf
