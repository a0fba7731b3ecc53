#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "flow/Wallet.h"

#include <string>
#include <vector>

namespace cf {

class CameraManager;
class EventManager;
class HighscoreTable;
class Image;
class InputField;
class InputManager;
class LensBlur;
class Options;
class Prefab;
class Scene;
class SimpleCityGenerator;
class StadiumGenerator;
class Text;
class TruckManager;
class WeatherManager;

// The run controller, one per scene on "GAME_MANAGER". Its static half is the selection that
// survives scene changes; the instance does its scene's set-up and serves the controls.
class GameManager : public Component {
public:
    // The selection state: the one global of the game, zero at program start.
    static inline int gameMode = 0;
    static inline int selectedTruckIndex = 0; // a truck id, not a catalogue position
    static inline int selectedStadiumIndex = 0; // 1 is the procedural stadium
    static inline int selectedDayTime = 0; // 0 Day, 1 Sunset, 2 Evening, 3 Night
    static inline bool foggy = false;
    static inline float rainIntensity = 0; // 0..1
    static inline bool isInEvent = false;
    static inline int sceneToBeLoaded = 0;
    static void resetSelection();
    // The scene's run controller on "GAME_MANAGER", if the scene has one.
    static GameManager* of(const Scene& scene);

    static constexpr int garageScene = 0, gameplayScene = 1, loadingScene = 2;
    static constexpr float startingMoney = 150000;

    // Editor data and references.
    std::vector<const Prefab*> trucks;
    std::vector<ObjectRef> stadiums;
    std::vector<std::string> stadiumNames;
    std::vector<std::string> stadiumSprites; // picture names, same positions as stadiums
    std::vector<vec3> garageCameraPositions, garageCameraRotations;
    ObjectRef mainCamera, canvas, gameplayCanvas, postGameplayCanvas, preGameplayCanvas;
    ObjectRef mainMenu, truckSelectionMenu, mainCanvas, truckSelectionCanvas, truckSelectionBTNback;
    ObjectRef garageTurntable; // the garage truck stands on it, so dragging spins both
    ObjectRef dollarSignTruckSelector, notEnaughMoney, seedInputField, cardboardCam, cityGeneratorObject;
    Ref<Text> moneyTXT, stadiumName, truckName, selectTruckBTNtext, dayTimeText, timerTxt, countdownText;
    Ref<Text> trickText, trickPointsText;
    Ref<Image> _progressBar, stadiumImage, trickFill;
    ObjectRef trickDash, smashDash;
    Ref<Options> options;
    Ref<InputManager> inputManager;
    Ref<HighscoreTable> tableScript;
    Ref<SimpleCityGenerator> cityGenerator;

    // Run state.
    ObjectRef activeTruck, aiTruck;
    int c = 0; // catalogue position of the truck shown in the garage
    vec3 cityStartPosition{0};
    float timerTime = 0;
    int complessiveSmashBoxes = 0, destroiedSmashBoxes = 0; // blocks in the run; blocks smashed
    Ref<Text> complessiveSmashBoxesTXT, destroiedSmashBoxesTXT;
    std::vector<vec3> smashedBlockPosition, smashedBlockRotation; // of each smashed block
    const Prefab* smashBoxIntact = nullptr;
    int countdownTime = 3;
    bool started = false; // the run clock runs ("start" in saved reports)
    bool ended = false;   // the end routine has run: once per run
    bool stadiumIntro = false, countdownFinished = false, isInReplayCanvas = false;
    Ref<StadiumGenerator> stadiumGen;
    ObjectRef hillclimbGen;
    std::vector<ObjectRef> raceModeStuff;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void start() override;

    // Scene flow.
    void setGameMode(int i) { gameMode = i; }
    int getGameMode() const { return gameMode; }
    void setSelectedTruckIndex(int id);
    int getSelectedTruckIndex() const;
    void setSelectedStadiumIndex(int i) { selectedStadiumIndex = i; }
    void setIsInEvent(bool i) { isInEvent = i; }
    bool getIsInEvent() const { return isInEvent; }
    void playScene(int buildIndex);
    void continueBtn();
    void restartBtn();
    void quitBtn();
    void enterVRmode(bool enter);

    // Wallet.
    void updateMoneyLabel();
    void credit(float amount);
    Wallet wallet() const;

    // Garage.
    int getTruckListIndexFromTruckIndex(int truckId) const;
    void initiateActiveTruckForGarage(int i);
    void enterCameraMode(int i);
    void truckSelector(int step);
    void selectTruckBTN();
    void buyTruck();
    void selectTruck();
    // The truck selector's back control: the menu again, with the selected truck on the stand.
    void leaveTruckSelector();
    void letPLayerBuyFirstTruck();
    void deleteAllSaves();
    void stadiumSelector(int step);
    void dayTimeSelector(int step);
    void toggleFog(bool f);
    void setRain(float intensity);
    void setSeed(const std::string& s);

    // Run set-up (the parts that later features fill in).
    void initializeActiveTruck();
    void initializeGameMode();
    void startStadiumIntro();
    void startCountdown();
    void instantiateAI();

    // Run clock and end of run.
    void update() override;
    void fixedUpdate() override;
    void StopWatchCalcul();
    void startTimer() { started = true; }
    void stopTimer() { started = false; }
    static std::string returnTimeSecFormat(float time);
    static std::string returnTimeMilliFormat(float time);
    void startEndRoutine();
    void addSmashBlockCount();
    void addSmashedBlockCount();
    int getSmashedSmashBlocks() const { return destroiedSmashBoxes; }
    int getComplessiveSmashBlocks() const { return complessiveSmashBoxes; }
    void enterExitReplay(bool enter);
    void enterReplay() { enterExitReplay(true); }
    void enterReplayCanvas();
    void exitReplayCanvas();
    void setTimeScale(float i);

private:
    Routine LoadAsyncOperation(int buildIndex);
    Routine StadiumIntro();
    Routine Countdown();
    Routine endReplayDelay();
    void placeInFixedStadium();
    void buildTarmacStadium(const char* label, float clock);
    void usePlainFloor(const char* mode);
    void flyIntroCamera();
    LensBlur* lensBlur() const;
    template <class T> T* onTruck(const ObjectRef& truck) const {
        GameObject* t = truck.get();
        return t ? t->getComponent<T>() : nullptr;
    }
    CameraManager* truckCameras() const;
    void citySearchStart();
    void chooseEventWeather();
    void runFirstLaunch();
    bool owns(int truckId) const { return wallet().owns(truckId); }
    TruckManager* truckAt(int position) const;
    WeatherManager* weather() const;
    void applyWeather() const;
    void renderReflectionProbe() const;
    void showStadiumChoice() const;
};

} // namespace cf
