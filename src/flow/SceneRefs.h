#pragma once
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace cf {

class CameraManager;
class Dropdown;
class HighscoreTable;
class Image;
class InputManager;
class Options;
class Prefab;
class SimpleCityGenerator;
class StadiumGenerator;
class Text;
class WidgetFade;

// What the scene data hands the game manager: the objects and widgets of the garage, the HUD
// and the worlds. Any may be missing in a scene that has no use for it.
struct SceneRefs {
    // Garage.
    std::vector<std::string> stadiumNames;
    std::vector<std::string> stadiumSprites; // picture names, same positions as stadiums
    std::vector<vec3> garageCameraPositions, garageCameraRotations;
    ObjectRef mainMenu, truckSelectionMenu, mainCanvas, truckSelectionCanvas, truckSelectionBTNback;
    ObjectRef garageTurntable; // the garage truck stands on it, so dragging spins both
    ObjectRef dollarSignTruckSelector, notEnaughMoney, seedInputField;
    ObjectRef purchaseConfirm; // asks before a purchase; its texts name the price and what is left
    Ref<Text> purchaseConfirmText, purchaseMoneyLeftText;
    Ref<Image> selectTruckBTNimage;
    std::vector<Ref<Image>> truckFigureBars; // top speed, acceleration, grip, weight: fills 0..1
    std::vector<Ref<Text>> truckFigureTexts; // the same figures in their units
    // The select control's colour: an owned truck, a price the wallet covers, one it does not.
    vec4 selectColor{0.18f, 0.7f, 0.27f, 1}, affordableColor{0.12f, 0.45f, 0.85f, 1}, unaffordableColor{0.4f, 0.4f, 0.42f, 1};
    Ref<Text> moneyTXT, stadiumName, truckName, selectTruckBTNtext, dayTimeText;
    Ref<Image> stadiumImage, _progressBar;
    Ref<Dropdown> modeDropdown; // shows the mode in use, however it was chosen
    // Faded out (and passed through by the pointer) where the mode does not use them: the
    // stadium arrows wherever the run ignores the chosen stadium, the rest of the stadium
    // choice where it drives in no stadium. Scripts still reach their controls.
    std::vector<Ref<WidgetFade>> stadiumArrows, stadiumDetails;
    // Canvases and cameras.
    ObjectRef mainCamera, canvas, gameplayCanvas, postGameplayCanvas, preGameplayCanvas, cardboardCam;
    // The run's HUD.
    Ref<Text> timerTxt, countdownText, trickText, trickPointsText, speedometerText;
    float goFadeSeconds = 0.8f; // s of wall time over which "GO!" fades out
    Ref<Text> complessiveSmashBoxesTXT, destroiedSmashBoxesTXT;
    Ref<Image> trickFill;
    ObjectRef trickDash, smashDash;
    Ref<InputManager> inputManager;
    Ref<HighscoreTable> tableScript;
    Ref<Options> options;
    // Worlds.
    std::vector<ObjectRef> stadiums;
    Ref<StadiumGenerator> stadiumGen; // the procedural stadium
    ObjectRef hillclimbGen, cityGeneratorObject;
    Ref<SimpleCityGenerator> cityGenerator;
    std::vector<ObjectRef> raceModeStuff;
    const Prefab* smashBoxIntact = nullptr;
};

} // namespace cf
