#include "world/StadiumGenerator.h"

#include "engine/components/ParticleSystemComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "world/RaceTrackGenerator.h"

namespace cf {
namespace {

std::vector<ObjectRef> objectList(const Fields& f, std::string_view name) {
    std::vector<ObjectRef> out;
    for (GameObject* o : f.objects(name)) {
        if (!o) f.fail(name, "must not hold empty entries");
        out.emplace_back(o);
    }
    return out;
}

// Generation reads one probability per template by index.
void checkProbabilities(const Fields& f, std::string_view name, size_t have, size_t templates) {
    if (have < templates)
        f.fail(name, "needs one probability per template: " + std::to_string(templates) + " templates, " +
                         std::to_string(have) + " probabilities");
}

} // namespace

void StadiumGenerator::configure(const Fields& f) {
    straightTemplate = f.prefab("straightTemplate");
    curveTemplate = f.prefab("curveTemplate");
    startBorderTemplate = f.prefab("startBorderTemplate");
    borders = objectList(f, "borders");
    trackGen = f.component<RaceTrackGenerator>("trackGen");
    if (f.has("trackGen") && !trackGen) f.fail("trackGen", "names an object without a RaceTrackGenerator");
    playerTruck = f.object("playerTruck");
    playerStartPosition = f.getVec3("playerStartPosition", playerStartPosition);
    playerStartRotation = f.getVec3("playerStartRotation", playerStartRotation);
    opponentStartPosition = f.getVec3("opponentStartPosition", opponentStartPosition);
    opponentStartRotation = f.getVec3("opponentStartRotation", opponentStartRotation);
    terrainGenerator = f.object("terrainGenerator");
    tarmacStadium = f.getBool("tarmacStadium", tarmacStadium);
    stadiumXBounds = f.getVec2("stadiumXBounds", stadiumXBounds);
    stadiumZBounds = f.getVec2("stadiumZBounds", stadiumZBounds);
    currentElements = objectList(f, "currentElements");
    borderCams = objectList(f, "borderCams");
    randomizeParameters = f.getBool("randomizeParameters", randomizeParameters);
    bestTime = f.getFloat("bestTime", bestTime);
    size = f.getVec2("size", size);
    if (size.x < 0 || size.y < 0) f.fail("size", "must not be negative");
    height = f.getInt("height", height);
    if (height < 1 || height > 3) f.fail("height", "must be 1, 2 or 3 tiers");
    quadraticRotationPossibility = f.getFloat("quadraticRotationPossibility", quadraticRotationPossibility);
    elementQuantity = f.getFloat("elementQuantity", elementQuantity);
    xSymmetry = f.getBool("xSymmetry", xSymmetry);
    zSymmetry = f.getBool("zSymmetry", zSymmetry);
    raceTrack = f.getBool("raceTrack", raceTrack);
    elements = f.prefabs("elements");
    elementsSmashAttack = f.prefabs("elementsSmashAttack");
    elementsPossibilities = f.getFloats("elementsPossibilities");
    elementsSmashAttackPossibilities = f.getFloats("elementsSmashAttackPossibilities");
    checkProbabilities(f, "elementsPossibilities", elementsPossibilities.size(), elements.size());
    checkProbabilities(f, "elementsSmashAttackPossibilities", elementsSmashAttackPossibilities.size(),
                       elementsSmashAttack.size());
}

void StadiumGenerator::publishOperations(OperationTable& ops) {
    ops.add("initiate", [this] { initiate(); });
    ops.add("playSparcles", [this] { playSparcles(); });
}

void StadiumGenerator::initiate() {
    Log::info("stadium: " + gameObject().name +
              ": the procedural stadium is not built yet; its plain floor is used");
    if (raceTrack && trackGen) {
        trackGen->generateTrack();
        if (trackGen->generated()) {
            playerStartPosition = trackGen->playerStartPosition;
            playerStartRotation = trackGen->playerStartRotation;
        }
    }
    placePlayerTruck();
}

void StadiumGenerator::placePlayerTruck() {
    GameObject* truck = playerTruck.get();
    if (!truck) return;
    truck->transform().setPosition(playerStartPosition);
    truck->transform().setEulerAngles(playerStartRotation);
}

void StadiumGenerator::playSparcles() {
    for (const ObjectRef& border : borders) {
        GameObject* piece = border.get();
        GameObject* sparks = piece ? piece->find("SparkThrow") : nullptr;
        if (auto* effect = sparks ? sparks->getComponent<ParticleSystemComponent>() : nullptr) effect->play();
    }
}

} // namespace cf
