#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <array>
#include <string>

namespace cf {

class AudioSourceComponent;
class Image;
class MonsterTruckController;
class Text;
class Wheel;

// Scores stunts from the four wheels' ground contact: air time, wheelies and two-wheel runs,
// each after it has lasted a number of physics steps. Writes the trick and score labels,
// swells the crowd, fills the progress bar and grants bonus time once when the target is hit.
class TrickDetector : public Component {
public:
    // The run's HUD labels this truck's tricks show on, handed over by the run.
    struct Hud {
        Ref<Text> trickText, trickPointsText;
        Ref<Image> trickFill;
    };
    MonsterTruckController* m_controller = nullptr;
    Hud hud;
    std::array<Wheel*, 4> wheels{}; // 0, 1 front; 0, 2 one side
    Ref<Text> trickText;
    int trickPoints = 0;
    int trickPointsTarget = 0;
    AudioSourceComponent* fansAudio = nullptr;
    bool shouldDetect = false;
    bool resetting = false; // draining the points after a truck reset

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void fixedUpdate() override;

    void initialize();
    bool isUnfullyGrounded() const;
    void reset();
    Routine bonusTime();
    void grantBonus();

    int wheelieCountdown() const { return trickValidationThresholdWheelies; }

private:
    enum class Trick { None, RearWheelie, FrontWheelie, AirTime, TwoWheels };
    Trick classify() const;
    void score(Trick trick);
    void quiet();
    void setTrickLabel(const std::string& text);

    int trickValidationThresholdWheelies = 30;
    int trickValidationThreshold2Wheels = 15;
    Ref<Text> trickPointsText;
    Ref<Image> trickFill;
    float localMaxHeight = 0;
    bool gaveBonus = false;
    bool shouldShowText = true;
};

} // namespace cf
