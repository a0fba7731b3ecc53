#pragma once
#include "common/RunContract.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

#include <string>
#include <vector>

namespace cf {

class CameraManager;
class GameManager;
class LensBlur;
class StadiumGenerator;
struct ModeSettings;

// A run in the gameplay scene: the mode's set-up, the stadium intro and countdown, the run
// clock, the end of the run, the smash counters and the replay screen.
class RunController {
public:
    explicit RunController(GameManager& gm) : gm_(gm) {}

    ObjectRef aiTruck;
    vec3 cityStartPosition{0};
    float timerTime = 0; // s on the run clock
    int complessiveSmashBoxes = 0, destroiedSmashBoxes = 0; // blocks in the run; blocks smashed
    std::vector<vec3> smashedBlockPosition, smashedBlockRotation; // of each smashed block
    int countdownTime = 3;
    bool started = false; // the run clock runs ("start" in saved reports)
    bool ended = false;   // the end routine has run: once per run
    bool stadiumIntro = false, countdownFinished = false, isInReplayCanvas = false;

    // The gameplay scene's start: the truck, the world and the clock for the selected mode.
    void setUp();
    void update();
    void fixedUpdate();
    void chooseEventWeather();
    // The stadium the run drives in (the procedural one unless a fixed one was placed).
    StadiumGenerator* stadium() const;
    std::optional<PlayArea> playArea() const;

    void startEndRoutine();
    void truckReported(const GameObject& truck, TruckEvent event);
    float playerResult(ResultScore kind) const;
    void addClockSeconds(float seconds);
    void awardTrickPoints(int points, const std::string& label);
    void addSmashBlockCount();
    void addSmashedBlockCount();
    void addSmashedBlockCount(const vec3& position, const vec3& eulerDegrees);
    void enterExitReplay(bool enter);
    void enterReplayCanvas();
    void exitReplayCanvas();

    static std::string returnTimeSecFormat(float time);
    static std::string returnTimeMilliFormat(float time);

private:
    void citySearchStart();
    void initializeActiveTruck();
    void initializeGameMode(const ModeSettings& m);
    void buildWorld(const ModeSettings& m);
    void placeInFixedStadium();
    void usePlainFloor(const char* world);
    void useStadium(StadiumGenerator* gen);
    void instantiateAI();
    void startStadiumIntro();
    void startCountdown();
    void armDamage();
    void StopWatchCalcul();
    void flyIntroCamera();
    void showSpeed() const;
    void scoreResults();
    Routine StadiumIntro();
    Routine Countdown();
    Routine endReplayDelay();
    CameraManager* truckCameras() const;
    LensBlur* lensBlur() const;
    template <class T> T* onTruck(const ObjectRef& truck) const {
        GameObject* t = truck.get();
        return t ? t->getComponent<T>() : nullptr;
    }

    GameManager& gm_;
    Ref<StadiumGenerator> stadium_;
};

} // namespace cf
