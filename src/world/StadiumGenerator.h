#pragma once
#include "common/ModeSettings.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "world/LayoutDigest.h"

#include <string>
#include <vector>

namespace cf {

class Prefab;
class RaceTrackGenerator;
class StadiumTerrainGenerator;

// A stadium: the ring of border pieces, the start poses, the bounds and the race track that
// the rest of the game reads. Fixed stadiums carry it with editor values only; the procedural
// stadium builds its ring, floor and elements from the templates below, drawing every number
// from the game's one generator in a fixed order, so a seed always gives the same stadium.
class StadiumGenerator : public Component {
public:
    const Prefab* straightTemplate = nullptr;    // children BorderStraight2/3, SparkThrow, Point Light
    const Prefab* curveTemplate = nullptr;       // children BorderCurve2/3, BorderCamera, SparkThrow, Point Light
    const Prefab* startBorderTemplate = nullptr; // the start gate, in place of one straight piece
    std::vector<ObjectRef> borders;              // straight pieces, then the four corners
    Ref<RaceTrackGenerator> trackGen;
    ObjectRef playerTruck; // set by the run's set-up before initiate(); may be empty
    vec3 playerStartPosition{0};   // world, m
    vec3 playerStartRotation{0};   // Euler degrees
    vec3 opponentStartPosition{0}; // world, m
    vec3 opponentStartRotation{0}; // Euler degrees
    Ref<StadiumTerrainGenerator> terrainGenerator; // the floor
    // The run asks for a tarmac floor (smash attack, derby); initiate hands it to the floor.
    bool tarmacStadium = false;
    // What a stadium laid out outside a run places (the garage's map of a mode's stadium).
    StadiumElements elementsWithoutRun = StadiumElements::Freestyle;
    vec2 stadiumXBounds{0};        // (min, max) world x, m
    vec2 stadiumZBounds{0};        // (min, max) world z, m
    std::vector<ObjectRef> currentElements;
    std::vector<ObjectRef> borderCams; // the "BorderCamera" of each corner, in corner order
    bool randomizeParameters = false;
    float bestTime = 0; // s, the race track's reference time
    vec2 size{0};                            // straight pieces per x side and per z side
    int height = 1;                          // tiers of stands kept, 1..3
    float quadraticRotationPossibility = 0;  // 0..1, chance of an element yaw in steps of 90
    float elementQuantity = 0;               // elements per unit of size.x * size.y
    bool xSymmetry = false;
    bool zSymmetry = false;
    bool raceTrack = false;
    std::vector<const Prefab*> elements;
    std::vector<const Prefab*> elementsSmashAttack;
    std::vector<float> elementsPossibilities;            // 0..1, one per entry of elements
    std::vector<float> elementsSmashAttackPossibilities; // 0..1, one per entry of elementsSmashAttack

    // Past these a stadium would take minutes to build; editor values beyond them are cut.
    static constexpr float maxSideLength = 40;   // straight pieces per side
    static constexpr int maxElementDraws = 400;  // elements placed before mirroring

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;

    // Builds the stadium for this run and puts playerTruck at the start.
    void initiate();
    // Every border piece throws its sparks (the stadium intro).
    void playSparcles();
    // playerTruck to the start pose.
    void placePlayerTruck();

    // The steps of initiate, in the order it runs them.
    void setupStadium();
    void generateStadium();
    void generateBorders();
    void generateElements();
    int decideElementIndex();
    void instantiateElement(const Prefab& elementTemplate);
    void reflectElements();

    // Every piece this stadium placed, in creation order (see LayoutDigest).
    const LayoutDigest& layout() const { return layout_; }

private:
    StadiumElements elementsOfRun() const;
    GameObject* place(const Prefab* piece, const vec3& position, float yaw, Transform* parent);
    void placeGate(const vec3& position, float yaw, const vec3& start, const vec3& startRotation);
    void placeStraight(const vec3& position, float yaw);
    void placeCorner(const vec3& position, float yaw);
    void copyElement(GameObject& element, const vec3& position, const quat& rotation);
    void clampEditorValues();

    LayoutDigest layout_;
    bool gatePlaced_ = false;
};

} // namespace cf
