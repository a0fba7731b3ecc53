#pragma once
#include "engine/core/Scene.h"
#include "engine/math/MathUtil.h"

#include <optional>
#include <string>
#include <vector>

namespace cf {

class GameObject;
struct ModeSettings;
enum class ResultScore;

// A truck of the catalogue as results name it.
struct TruckListing {
    int id = 0;
    std::string name;
};

// What a truck tells the run; the run decides what it means for this mode.
enum class TruckEvent { OutOfFuel, TippedOver, Wrecked, LastCheckpoint };

// The ground a truck may drive on in this run: inside x and z (m, world) and above `floorY`
// (m, the lowest the floor goes).
struct PlayArea {
    vec2 x{0}, z{0};
    float floorY = 0;
};

// What the rest of the game may ask of the run in progress. The run controller implements it;
// trucks, worlds and widgets reach the run only through it.
class RunContract {
public:
    static constexpr int garageScene = 0, gameplayScene = 1, loadingScene = 2; // build indices

    virtual ~RunContract() = default;

    virtual const ModeSettings& mode() const = 0;
    virtual bool hasEnded() const = 0;
    // Ends the run now (once; later calls do nothing).
    virtual void endRun() = 0;
    // A truck reports what happened to it.
    virtual void truckReported(const GameObject& truck, TruckEvent event) = 0;
    // Bonus time on the run clock, s; the clock shows it.
    virtual void addClockSeconds(float seconds) = 0;
    // Smash attack: a block was placed in the arena; a block was smashed where it stood.
    virtual void countSmashBlock() = 0;
    virtual void countSmashedBlock(const vec3& position, const vec3& eulerDegrees) = 0;
    // The trucks of the catalogue, in garage order.
    virtual std::vector<TruckListing> truckListings() const = 0;
    // The garage's stadiums: indices 0 to stadiumCount() - 1.
    virtual int stadiumCount() const = 0;
    // The player's result of this run by the mode's measure: points, blocks, seconds or the
    // distance (the truck's z, m).
    virtual float playerResult(ResultScore kind) const = 0;
    virtual int smashBlocksInRun() const = 0;
    // Where trucks belong in this run; none in an open world (a road, a city).
    virtual std::optional<PlayArea> playArea() const = 0;
    // The player leaves the run for the garage.
    virtual void leaveRun() = 0;
    // Goes to the scene `buildIndex` through the loading scene.
    virtual void playScene(int buildIndex) = 0;
    // Trick points for the player's truck outside its own trick scoring (a prop's first
    // crash), with `label` shown as the trick.
    virtual void awardTrickPoints(int points, const std::string& label) = 0;
    // Pays a reward into the wallet and, when `unlocksEvent` is not negative, unlocks that
    // career event with it; false when it could not be saved.
    virtual bool payReward(float amount, int unlocksEvent = -1) = 0;

    // The run of `scene`, if it has one.
    static RunContract* of(const Scene& scene);

protected:
    // The run registers itself with its scene while it exists.
    static void attach(Scene& scene, RunContract* run);
};

} // namespace cf
