#include "world/RaceTrackGenerator.h"

#include "engine/core/Fields.h"
#include "world/StadiumGenerator.h"

namespace cf {
namespace {

std::vector<Transform*> transforms(const Fields& f, std::string_view name) {
    std::vector<Transform*> out;
    for (GameObject* o : f.objects(name)) {
        if (!o) f.fail(name, "must not hold empty entries");
        out.push_back(&o->transform());
    }
    return out;
}

} // namespace

void RaceTrackGenerator::configure(const Fields& f) {
    stadiumXBounds = f.getVec2("stadiumXBounds", stadiumXBounds);
    stadiumZBounds = f.getVec2("stadiumZBounds", stadiumZBounds);
    nodes = transforms(f, "nodes");
    checkPoints = transforms(f, "checkPoints");
    checkPointsOpponent = transforms(f, "checkPointsOpponent");
    splineCount = f.getInt("splineCount", splineCount);
    playerStartPosition = f.getVec3("playerStartPosition", playerStartPosition);
    playerStartRotation = f.getVec3("playerStartRotation", playerStartRotation);
    trackPreset = f.getInt("trackPreset", trackPreset);
    if (trackPreset < 0 || trackPreset > 3) f.fail("trackPreset", "must be 0, 1, 2 or 3");
    GameObject* model = f.object("trackModel");
    trackModel = model ? &model->transform() : nullptr;
    checkpointTemplate = f.prefab("checkpointTemplate");
    stadiumGen = f.component<StadiumGenerator>("stadiumGen");
    if (f.has("stadiumGen") && !stadiumGen) f.fail("stadiumGen", "names an object without a StadiumGenerator");
    t2 = f.object("t2");
    trackJumpsElements = f.prefabs("trackJumpsElements");
    standardY = f.getFloats("standardY");
    if (standardY.size() < trackJumpsElements.size())
        f.fail("standardY", "needs one yaw per entry of trackJumpsElements");
}

} // namespace cf
