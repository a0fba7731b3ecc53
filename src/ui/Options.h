#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ui/StoredSettings.h"

#include <array>
#include <vector>

namespace cf {

class Dropdown;
class InputManager;
class MonsterTruckController;
class PlayerDriver;
class RenderSettings;
class Slider;
class Text;
class Toggle;

// The settings screen and the keeper of the stored settings. A scene that has one applies
// them when it starts (`initiate`); the screen's controls call the setters, which also move
// the controls, and `saveSettings` stores what is in force. The settings are kept here, not
// read back from the controls, so a scene without the screen still stores them intact.
class Options : public Component {
public:
    static constexpr std::array<const char*, StoredSettings::graphicLevels> graphicNames{
        "very low", "low", "medium", "high", "very high"};
    static constexpr std::array<const char*, StoredSettings::destructionLevels> destructionNames{
        "low", "medium", "high"};
    static constexpr std::array<const char*, 2> frameRateNames{"60 fps", "30 fps"}; // by "FPS" value

    // Handed over by the game manager: the truck the settings act on (the garage's display
    // truck, or the player's in a run), the run's driving controls, the on-screen canvas and
    // the VR viewer's camera rig. Any may be missing.
    ObjectRef activeTruck;
    Ref<InputManager> inputManager;
    ObjectRef canvas, vrRig;
    // Canvases shown all the time beside the menus' one (the garage's money box), which the VR
    // view leaves out as it does the menus: a widget would show in one eye only.
    std::vector<ObjectRef> vrHidden;
    // Set by a run before `initiate`: its mode damages trucks whatever the switch says (which
    // is then never stored), and crashes count only from "GO!" (`startCountingCrashes`).
    bool modeForcesDamage = false;
    bool crashesCount = true;

    Ref<RenderSettings> renderSettings; // the scene's fog
    Ref<Slider> mainAudioSlider;
    Ref<Text> mainAudioText; // the volume in %
    int frameRateIndex = 0;  // this scene's rate: 0 60 frames per second, 1 30
    Ref<Text> frameRateText;
    Ref<Toggle> damageToggle, vrToggle;
    int graphicsIndex = 2;    // the level in force, 0..4; the scene gives the first one
    Ref<Text> graphicText;
    int destructionIndex = 2; // 0..2; the scene gives the first one
    Ref<Text> destructionText;
    Ref<Slider> turnSensitivitySlider, returnSensitivitySlider, gasSensitivitySlider, engineBrakeSensitivitySlider;
    // The sensitivities beside their sliders, with one decimal.
    Ref<Text> turnSensitivityText, returnSensitivityText, gasSensitivityText, engineBrakeSensitivityText;
    Ref<Dropdown> controlsDropdown;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    // After the HUD's own update, so the key that leaves VR does not also leave the run.
    void lateUpdate() override;

    // Applies every stored setting to the engine, the truck and the controls, then stores
    // them all (a fresh install thus gets its values written).
    void initiate();
    void setVolume(float v);
    void setFPS(int i); // 0: 60 frames per second, 1: 30, anything else: no change
    void FrameRateSelector(int i); // a step of -1 or +1, wrapping around
    void toggleDamage(bool d);
    void enterVRmode(bool enter);
    void GraphicQualitySelector(int i); // a step of -1 or +1, wrapping around
    void DestructionQualitySelector(int i);
    void setControls(int i);
    void setTurnSensitivity(float v);
    void setReturnSensitivity(float v);
    void setGasSensitivity(float v);
    void setEngineBrakeSensitivity(float v);
    void enableParticles(bool p);
    void saveSettings();
    // The run reached "GO!": the damage in force reaches the truck from now on.
    void startCountingCrashes();
    // Another truck takes the place of the active one (the garage's display truck): it gets
    // the settings in force at once.
    void useTruck(GameObject& truck);

    bool damageOn() const { return current_.damage || modeForcesDamage; }
    bool inVR() const { return vr_; }

private:
    MonsterTruckController* truck() const;
    PlayerDriver* driver() const;
    void setSensitivity(float StoredSettings::*stored, float PlayerDriver::*driven, const Ref<Slider>& slider,
                        const Ref<Text>& text, float v);
    void setSensitivities(const StoredSettings& s);
    // The truck's wheel particles and shadow projector, as the graphics level has them.
    void showGraphicsLevelOnTruck();

    StoredSettings current_;
    bool vr_ = false;
};

} // namespace cf
