/*
 * Lays out a stadium from prefabs: a border ring, then a race track or scattered and mirrored
 * elements, then the truck's start pose and the floor. initiate drives it all, with optional
 * random parameters and a clamp of the sizes first. The ring has to come before the rest because
 * it sets the bounds that element placement reads and the track is given. The random values come
 * from engine().random(), so adding, dropping or reordering a draw changes the stadium a seed
 * gives.
 */
#include "world/StadiumGenerator.h"

#include "common/RunContract.h"
#include "engine/components/ParticleSystemComponent.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "world/RaceTrackGenerator.h"
#include "world/StadiumTerrainGenerator.h"

#include <algorithm>
#include <cmath>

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

constexpr float pieceLength = 20; // m between straight pieces
constexpr float quarterTurns[] = {0, 90, 180, 270};

// X or Z of a side holding `pieces` straight pieces: the corners take 1.5 pieces at each end.
float extentOf(float pieces) { return (pieces + 3) * pieceLength; }

void removeChild(GameObject& piece, const char* child) {
    if (GameObject* tier = piece.find(child)) piece.scene().destroy(tier);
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
    terrainGenerator = f.component<StadiumTerrainGenerator>("terrainGenerator");
    if (f.has("terrainGenerator") && !terrainGenerator)
        f.fail("terrainGenerator", "names an object without a StadiumTerrainGenerator");
    tarmacStadium = f.getBool("tarmacStadium", tarmacStadium);
    stadiumXBounds = f.getVec2("stadiumXBounds", stadiumXBounds);
    stadiumZBounds = f.getVec2("stadiumZBounds", stadiumZBounds);
    currentElements = objectList(f, "currentElements");
    borderCams = objectList(f, "borderCams");
    randomizeParameters = f.getBool("randomizeParameters", randomizeParameters);
    bestTime = f.getFloat("bestTime", bestTime);
    size = f.getVec2("size", size);
    // Zero is allowed: that pair of sides then gets no straight pieces, and its corners stand
    // extentOf(0) = 3 * 20 = 60 m apart.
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
    if (randomizeParameters) setupStadium();
    clampEditorValues();
    generateStadium();
    StadiumTerrainGenerator* floor = terrainGenerator.get();
    if (!floor) {
        Log::warning("stadium: " + gameObject().name + " has no terrainGenerator: the stadium has no floor of its own");
        return;
    }
    // The flag is only raised here, so a floor configured as tarmac stays tarmac. It must be set
    // before createTerrain, which picks the surface.
    if (tarmacStadium) floor->tarmacStadium = true;
    floor->createTerrain(static_cast<int>(size.x), static_cast<int>(size.y));
}

// Values that would make no stadium, or one that takes minutes to build, are brought back in
// range with a word in the log rather than refused: a stadium is always built.
void StadiumGenerator::clampEditorValues() {
    for (float* side : {&size.x, &size.y})
        if (!(*side <= maxSideLength)) { // also catches NaN
            Log::warning("stadium: a side of " + std::to_string(*side) + " pieces is cut to " +
                         std::to_string(static_cast<int>(maxSideLength)));
            *side = maxSideLength;
        }
    if (size.y < 1 && !raceTrack)
        Log::warning("stadium: size.y is " + std::to_string(size.y) +
                     ", so side D has no place for the start gate; the truck starts at the editor's start");
}

void StadiumGenerator::setupStadium() {
    Random& random = engine().random();
    // randomInt leaves out its upper end, so this gives 1 to 3 tiers, and the sides below get 2 to
    // 5 and 1 to 5 pieces.
    height = random.randomInt(1, 4);
    elementQuantity = random.randomFloat(0.6f, 1);
    quadraticRotationPossibility = random.randomFloat(0, 1);
    const int a = random.randomInt(2, 6);
    const int b = random.randomInt(1, 6);
    size = vec2(static_cast<float>(a), static_cast<float>(b));
    // Small stadiums keep the editor's symmetry: mirroring leaves them too empty.
    if (a > 2 || b > 2) {
        // Hits are 0 to 6 out of 0 to 9, about 70 percent, and for z about 30 percent. A losing
        // draw clears nothing, so a symmetry set in the editor survives.
        if (random.randomInt(0, 10) <= 6) xSymmetry = true;
        if (random.randomInt(0, 10) <= 2) zSymmetry = true;
    }
    // The preset is drawn even when there is no track, so the draws that follow are the same
    // either way.
    const int preset = random.randomInt(0, 3);
    if (RaceTrackGenerator* track = trackGen.get()) track->trackPreset = preset;
}

StadiumElements StadiumGenerator::elementsOfRun() const {
    if (const RunContract* run = RunContract::of(scene())) return run->mode().stadiumElements;
    return elementsWithoutRun;
}

void StadiumGenerator::generateStadium() {
    layout_.clear();
    generateBorders();
    if (raceTrack) {
        // The track builder lays the race out from trackGen's preset and the bounds the
        // borders gave it, and says where the trucks start.
        RaceTrackGenerator* track = trackGen.get();
        if (track) track->generateTrack();
        // The track's start pose is taken only if a layout came out. Otherwise the truck starts
        // halfway along x, for example at (80, 2, 30) when the ring is 160 m wide.
        if (track && track->generated()) {
            playerStartPosition = track->playerStartPosition;
            playerStartRotation = track->playerStartRotation;
        } else {
            Log::warning("stadium: no race track was laid out; the truck starts mid-floor");
            playerStartPosition = vec3(0.5f * stadiumXBounds.y, 2, 30);
            playerStartRotation = vec3(0);
        }
    } else {
        const StadiumElements wanted = elementsOfRun();
        if (wanted == StadiumElements::SmashAttack) {
            // Templates and probabilities change together because decideElementIndex pairs them by
            // index. The copy overwrites the configured lists, so from here on elements means the
            // smash attack set.
            elements = elementsSmashAttack;
            elementsPossibilities = elementsSmashAttackPossibilities;
        }
        if (wanted != StadiumElements::None) generateElements();
    }
    placePlayerTruck();
}

// Makes the piece, turned by yaw degrees about the vertical, and records it in layout_ in creation
// order. A missing template gives null and no layout entry, so callers check the result.
GameObject* StadiumGenerator::place(const Prefab* piece, const vec3& position, float yaw, Transform* parent) {
    if (!piece) return nullptr;
    GameObject& o = scene().instantiate(*piece, position, fromEuler(vec3(0, yaw, 0)), parent);
    layout_.add(o.name, position);
    return &o;
}

void StadiumGenerator::placeGate(const vec3& position, float yaw, const vec3& start, const vec3& startRotation) {
    // Set even when the template is missing: the gap still serves as the start, and
    // generateBorders must stop looking for another gate position.
    gatePlaced_ = true;
    if (!place(startBorderTemplate, position, yaw, nullptr))
        Log::warning("stadium: no startBorderTemplate; the start stays open");
    playerStartPosition = start;
    playerStartRotation = startRotation;
}

void StadiumGenerator::placeStraight(const vec3& position, float yaw) {
    GameObject* piece = place(straightTemplate, position, yaw, nullptr);
    if (!piece) return;
    borders.emplace_back(piece);
    // Tiers come off from the top: height 3 keeps all, 2 removes BorderStraight3, and 1 removes
    // BorderStraight2 as well.
    if (height <= 2) removeChild(*piece, "BorderStraight3");
    if (height <= 1) removeChild(*piece, "BorderStraight2");
}

void StadiumGenerator::placeCorner(const vec3& position, float yaw) {
    GameObject* corner = place(curveTemplate, position, yaw, nullptr);
    if (!corner) return;
    borders.emplace_back(corner);
    if (GameObject* camera = corner->find("BorderCamera")) borderCams.emplace_back(camera);
    if (height <= 2) removeChild(*corner, "BorderCurve3");
    if (height <= 1) removeChild(*corner, "BorderCurve2");
}

// Walks the sides at z = 0, x = 0, z = Z and x = X, setting a straight piece or the gate every 20
// m, then adds the corners. With size.x = 5, X is (5 + 3) * 20 = 160: pieces stand at 40, 60, 80,
// 100 and 120, between corners at 0 and 160.
void StadiumGenerator::generateBorders() {
    if (!straightTemplate || !curveTemplate) Log::warning("stadium: " + gameObject().name + " lacks a border template");
    Random& random = engine().random();
    const float X = extentOf(size.x), Z = extentOf(size.y);
    struct Side {
        float pieces;
        vec3 origin, step; // the first piece's position; from one piece to the next
        float yaw;
        vec3 startOffset; // the player's start from the gate's position
        vec3 startRotation;
        bool last;
    };
    const Side sides[] = {
        {size.x, {40, 0, 0}, {pieceLength, 0, 0}, 90, {-5, 11, -10}, {0, 0, 0}, false},
        {size.y, {0, 0, 40}, {0, 0, pieceLength}, 180, {-10, 11, -5}, {0, 90, 0}, false},
        {size.x, {40, 0, Z}, {pieceLength, 0, 0}, -90, {5, 11, 10}, {0, -180, 0}, false},
        {size.y, {X, 0, 40}, {0, 0, pieceLength}, 0, {10, 11, 5}, {0, -90, 0}, true},
    };
    gatePlaced_ = false;
    for (const Side& side : sides) {
        for (int k = 0; static_cast<float>(k) < side.pieces; ++k) {
            const vec3 at = side.origin + side.step * static_cast<float>(k);
            bool gate = false;
            if (!gatePlaced_) {
                // One draw per position while no gate stands, race or not, so that the draws
                // after the ring do not depend on where the gate fell.
                const float r = random.randomFloat(0, side.pieces);
                // The draw spans the side's length and wins below a fifth of it, so a position has
                // a 1 in 5 chance on a side of any length: with 5 pieces, r must be below 1.
                gate = r < side.pieces / 5 && !raceTrack;
                // If all earlier draws lost, the last position of the last side takes the gate, so
                // outside a race there is one whenever size.y is above 0.
                if (!gate && side.last && !raceTrack && static_cast<float>(k + 1) >= side.pieces) gate = true;
            }
            if (gate) placeGate(at, side.yaw, at + side.startOffset, side.startRotation);
            else placeStraight(at, side.yaw);
        }
    }
    borderCams.clear();
    placeCorner(vec3(0, 0, 0), 90);
    placeCorner(vec3(X, 0, 0), 0);
    placeCorner(vec3(X, 0, Z), -90);
    stadiumXBounds = vec2(0, X);
    stadiumZBounds = vec2(0, Z);
    if (RaceTrackGenerator* track = trackGen.get()) {
        // The track keeps one piece length clear of the ring, the same margin instantiateElement
        // uses: 20 to 140 when X is 160.
        track->stadiumXBounds = vec2(pieceLength, X - pieceLength);
        track->stadiumZBounds = vec2(pieceLength, Z - pieceLength);
    }
    placeCorner(vec3(0, 0, Z), 180);
}

void StadiumGenerator::generateElements() {
    // Each symmetry halves the draws because mirroring doubles the result. A 5 by 4 stadium with
    // quantity 0.8 draws 16 elements; with both symmetries it draws 0.2 * 20 = 4, which mirroring
    // brings back to 16.
    if (xSymmetry) elementQuantity *= 0.5f;
    if (zSymmetry) elementQuantity *= 0.5f;
    // The stadium's own parts (its floor, its track) sit beside the elements and stay theirs.
    const std::vector<Transform*> ownParts = transform().children();
    currentElements.clear();
    if (elements.empty()) {
        Log::warning("stadium: " + gameObject().name + " has no element templates for this mode; the floor stays empty");
        return;
    }
    for (size_t i = 0; i < elements.size(); ++i)
        if (elementsPossibilities[i] < 0)
            Log::warning("stadium: element probability " + std::to_string(i) + " is below 0; only the fallback draw places it");
    float count = elementQuantity * size.x * size.y;
    // The negated comparison also catches a NaN count, which would fail a plain test against the
    // limit.
    if (!(count <= static_cast<float>(maxElementDraws))) {
        Log::warning("stadium: " + std::to_string(count) + " elements are cut to " + std::to_string(maxElementDraws));
        count = static_cast<float>(maxElementDraws);
    }
    for (int k = 0; static_cast<float>(k) < count; ++k) instantiateElement(*elements[static_cast<size_t>(decideElementIndex())]);
    reflectElements();
    // reflectElements adds its copies as children without listing them, so the list is rebuilt
    // from the children, leaving out the stadium's own parts and destroyed objects.
    currentElements.clear();
    for (Transform* child : transform().children())
        if (!child->gameObject().destroyed() && std::find(ownParts.begin(), ownParts.end(), child) == ownParts.end())
            currentElements.emplace_back(&child->gameObject());
}

// Picks a template evenly and keeps it if its probability reaches a fresh 0 to 1 draw, with as
// many attempts as there are templates. With probabilities 0.2 and 0.9 and r = 0.5, the first is
// turned down and the second kept. If all attempts fail, the last draw ignores the probabilities,
// so even a template with 0 can appear. The list must not be empty.
int StadiumGenerator::decideElementIndex() {
    Random& random = engine().random();
    const int count = static_cast<int>(elements.size());
    for (int attempt = 0; attempt < count; ++attempt) {
        const int i = random.randomInt(0, count);
        const float r = random.randomFloat(0, 1);
        if (elementsPossibilities[static_cast<size_t>(i)] >= r) return i;
    }
    return random.randomInt(0, count);
}

void StadiumGenerator::instantiateElement(const Prefab& elementTemplate) {
    Random& random = engine().random();
    const float X = stadiumXBounds.y, Z = stadiumZBounds.y;
    float x = random.randomFloat(pieceLength, X - pieceLength);
    float z = random.randomFloat(pieceLength, Z - pieceLength);
    // The x and z drawn above are replaced, but those draws still advance the generator, so
    // removing them would change mirrored stadiums. Originals stay below X / 2 so that their
    // images land in the other half: x = 50 goes to 110 when X is 160.
    if (xSymmetry) {
        x = random.randomFloat(pieceLength, X * 0.5f);
        z = random.randomFloat(pieceLength, Z - pieceLength);
    }
    if (zSymmetry) z = random.randomFloat(pieceLength, Z * 0.5f);
    const float r = random.randomFloat(0, 1);
    const float yaw = r < quadraticRotationPossibility ? quarterTurns[random.randomInt(0, 4)] : random.randomFloat(0, 360);
    if (GameObject* element = place(&elementTemplate, vec3(x, 0, z), yaw, &transform()))
        currentElements.emplace_back(element);
}

void StadiumGenerator::copyElement(GameObject& element, const vec3& position, const quat& rotation) {
    // A copy is made before the element's own set-up has run, so it draws its own looks.
    GameObject& copy = scene().instantiate(element, &transform());
    copy.transform().setPosition(position);
    copy.transform().setRotation(rotation);
    layout_.add(copy.name, position);
}

void StadiumGenerator::reflectElements() {
    const float X = stadiumXBounds.y, Z = stadiumZBounds.y;
    // The originals are gathered once and each pass below runs over that list, so no copy is
    // mirrored again.
    std::vector<GameObject*> placed;
    for (const ObjectRef& e : currentElements)
        if (GameObject* o = e.get()) placed.push_back(o);
    if (xSymmetry)
        for (GameObject* e : placed) {
            const vec3 p = e->transform().position();
            copyElement(*e, vec3(X - p.x, p.y, p.z), e->transform().rotation());
        }
    if (zSymmetry)
        for (GameObject* e : placed) {
            const vec3 p = e->transform().position();
            copyElement(*e, vec3(p.x, p.y, Z - p.z), e->transform().rotation());
        }
    // The remaining quarter needs both flips at once, which amounts to a half turn about the
    // centre, hence the added 180 degrees. With X = 160 and Z = 140, an element at (50, 0, 30) has
    // copies at (110, 0, 30) and (50, 0, 110), and this pass adds (110, 0, 110).
    if (xSymmetry && zSymmetry)
        for (GameObject* e : placed) {
            const vec3 p = e->transform().position();
            copyElement(*e, vec3(X - p.x, p.y, Z - p.z), fromEuler(e->transform().eulerAngles() + vec3(0, 180, 0)));
        }
}

// Called once the gate or the track has settled the start pose. Without a truck the pose just
// stays in the fields.
void StadiumGenerator::placePlayerTruck() {
    GameObject* truck = playerTruck.get();
    if (!truck) return;
    truck->transform().setPosition(playerStartPosition);
    truck->transform().setEulerAngles(playerStartRotation);
}

// Pieces that are gone, or have no SparkThrow child with a particle system, are passed over.
// placeGate does not add the gate to borders, so it is not reached through that path.
void StadiumGenerator::playSparcles() {
    for (const ObjectRef& border : borders) {
        GameObject* piece = border.get();
        GameObject* sparks = piece ? piece->find("SparkThrow") : nullptr;
        if (auto* effect = sparks ? sparks->getComponent<ParticleSystemComponent>() : nullptr) effect->play();
    }
}

} // namespace cf
