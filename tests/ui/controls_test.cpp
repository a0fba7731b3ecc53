// The on-screen driving controls and buttons pinned to the scene.
#include "common/Selection.h"
#include "support/Drivers.h"
#include "support/GameHarness.h"

#include "common/GameMode.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "truck/MonsterTruckController.h"
#include "common/Keys.h"
#include "ui/CameraManager.h"
#include "ui/InputManager.h"
#include "ui/UGUIButton.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;

// The first launch drives straight into a run; the controls show once the intro is over.
class DrivingControls : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(dir.path());
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
        // Waits at most 600 steps for the intro. If it has not ended by then, the canvas check
        // below stops the test instead of letting it run on hidden controls.
        for (int i = 0; i < 600 && game->gameManager().run.stadiumIntro; ++i) game->step();
        ASSERT_TRUE(game->gameManager().refs.gameplayCanvas->activeSelf());
    }
    // Looked up on each call and not kept, because a test that starts another run gets a new scene
    // with its own objects.
    InputManager& controls() { return *game->gameManager().refs.inputManager.get(); }
    MonsterTruckController& truck() {
        return *game->gameManager().activeTruck->getComponent<MonsterTruckController>();
    }
    bool shown(const ObjectRef& o) { return o->activeSelf(); }
    vec2 brakeAnchor() { return controls().brakeBTN->anchorMin; }

    // Declared before game so that it is destroyed after it: the harness still has its directory
    // while it shuts down.
    TempDir dir;
    std::unique_ptr<GameHarness> game;
};

TEST_F(DrivingControls, HoldControlsReachTheTruck) {
    ASSERT_EQ(controls().activeTruck.get(), game->gameManager().activeTruck.get());
    // Gas builds up over steps at a rate set by this value; a high one brings it to full within
    // the three steps below.
    driverOf(truck()).gasSensitivity = 100;
    game->object("Canvas/Gameplay/gas")->getComponent<Button>()->press();
    game->step(3);
    EXPECT_FLOAT_EQ(driverOf(truck()).gas, 1);
    game->object("Canvas/Gameplay/gas")->getComponent<Button>()->release();
    game->object("Canvas/Gameplay/brake")->getComponent<Button>()->press();
    // No step is run before this check: the brake sets -0.7 in the press itself, and its release
    // sets 0 just as directly.
    EXPECT_FLOAT_EQ(driverOf(truck()).gas, -0.7f);
    game->object("Canvas/Gameplay/brake")->getComponent<Button>()->release();
    EXPECT_FLOAT_EQ(driverOf(truck()).gas, 0);
}

TEST_F(DrivingControls, TiltHidesTheSteeringControlsAndMovesTheBrakeLeft) {
    controls().setControls(1);
    EXPECT_FALSE(shown(controls().turnLeftBTN));
    EXPECT_FALSE(shown(controls().turnRightBTN));
    // Anchor x is 0 for the left edge and 1 for the right, so the offset changes sign with it:
    // 183.5 inwards from the left under tilt, 509.2 inwards from the right with the arrows.
    EXPECT_EQ(brakeAnchor(), vec2(0, 0));
    EXPECT_EQ(controls().brakeBTN->anchoredPosition, vec2(183.5f, 301.6f));

    game->engine->input().setAcceleration(vec3(0.6f, 0, 0));
    game->step();
    EXPECT_GT(driverOf(truck()).turn, 0.4f) << "the tilt steers right";

    controls().setControls(0);
    EXPECT_TRUE(shown(controls().turnLeftBTN));
    EXPECT_EQ(brakeAnchor(), vec2(1, 0));
    EXPECT_EQ(controls().brakeBTN->anchoredPosition, vec2(-509.2f, 301.6f));
}

TEST_F(DrivingControls, ButtonsInHillClimbKeepTheHillClimbLayout) {
    selection().gameMode = HillClimb;
    // The mode is changed after the scene was built, so the hill climb layout is made by hand
    // here. In the other layout setControls(0) would show the arrows and send the brake back to
    // the right; here it must leave both alone.
    controls().turnLeftBTN->setActive(false);
    controls().turnRightBTN->setActive(false);
    controls().invertBrakePosition();
    controls().setControls(0);
    EXPECT_FALSE(controls().accelometer);
    EXPECT_FALSE(shown(controls().turnLeftBTN));
    EXPECT_EQ(brakeAnchor(), vec2(0, 0));
}

TEST_F(DrivingControls, TheCameraControlCyclesTheTrucksCamerasThenABorderCamera) {
    auto* cams = game->gameManager().activeTruck->find("CAMERAS")->getComponent<CameraManager>();
    ASSERT_EQ(cams->cams.size(), 5u);
    cams->currentCamIndex = 0;
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        controls().changeCamera();
        seen.push_back(cams->currentCamIndex);
        // The truck's own cameras are 0 to 4, so 5 stands for the border camera. All five of its
        // own must be off then, and the choice must be stored; one more press wraps to 0.
        if (cams->currentCamIndex == 5) {
            EXPECT_EQ(game->engine->prefs().getInt(keys::cameraIndex), 5);
            for (const ObjectRef& own : cams->cams) EXPECT_FALSE(own->activeSelf());
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0}));
    EXPECT_TRUE(cams->cams[0]->activeSelf());
}

TEST_F(DrivingControls, KeysTwinTheCameraAndResetControlsAndEscapeLeavesTheRun) {
    Input& input = game->engine->input();
    // A step follows both the press and the release, so the game sees each change. Without the
    // second step, a later tap of the same key might not count as a new press.
    auto tapKey = [&](Key k) {
        input.setKey(k, true);
        game->step();
        input.setKey(k, false);
        game->step();
    };
    auto* cams = game->gameManager().activeTruck->find("CAMERAS")->getComponent<CameraManager>();
    const int cam = cams->currentCamIndex;
    tapKey(Key::C);
    EXPECT_NE(cams->currentCamIndex, cam);
    const float y = game->gameManager().activeTruck->transform().position().y;
    tapKey(Key::R);
    EXPECT_GT(game->gameManager().activeTruck->transform().position().y, y + 0.5f) << "reset lifts the truck";

    controls().cameraButton->setActive(false); // as in hill climb: no camera control, no key
    const int now = cams->currentCamIndex;
    tapKey(Key::C);
    EXPECT_EQ(cams->currentCamIndex, now);

    // Escape comes last because it leaves the run, and with it the truck and cameras used above.
    tapKey(Key::Escape);
    EXPECT_TRUE(game->runUntilScene(GameManager::garageScene));
}

TEST(InputManager, DrivingControlsShowUnlessTheLastDrivingInputWasAKeyOrAPad) {
    using S = DrivingControlsSetting;
    using D = InputDevice;
    const struct {
        S setting;
        std::optional<D> last;
        bool shown;
    } cases[] = {
        {S::Automatic, std::nullopt, true}, {S::Automatic, D::Touch, true},   {S::Automatic, D::Keyboard, false},
        {S::Automatic, D::Gamepad, false},  {S::Shown, D::Keyboard, true},    {S::Shown, D::Gamepad, true},
        {S::Hidden, D::Touch, false},       {S::Hidden, std::nullopt, false},
    };
    // No input yet counts like a touch under Automatic, so a first-time player sees the controls.
    // Shown and Hidden ignore the device altogether.
    for (const auto& c : cases)
        EXPECT_EQ(InputManager::drivingControlsShown(c.setting, c.last), c.shown)
            << int(c.setting) << " after " << (c.last ? int(*c.last) : -1);
}

TEST_F(DrivingControls, PedalsAndArrowsStepAsideForAKeyAndReturnWithATouch) {
    ASSERT_EQ(controls().drivingControls.size(), 4u);
    auto fades = [&] {
        std::vector<WidgetFade*> out;
        for (const Ref<WidgetFade>& f : controls().drivingControls) out.push_back(f.get());
        return out;
    };
    auto all = [&](auto test) { return std::ranges::all_of(fades(), test); };
    // Visibility and touch are checked together: a faded control that still caught the pointer
    // would swallow touches meant for what lies behind it.
    auto shown = [](WidgetFade* f) { return f->alpha == 1 && f->catchesPointer; };
    auto hidden = [](WidgetFade* f) { return f->alpha == 0 && !f->catchesPointer; };
    Input& input = game->engine->input();
    EXPECT_TRUE(all(shown)) << "shown before any input";

    input.setKey(Key::W, true);
    game->step();
    // After one step the controls are still partly visible but have already stopped catching the
    // pointer; that does not wait for the fade to end.
    EXPECT_TRUE(all([](WidgetFade* f) { return f->alpha > 0 && f->alpha < 1 && !f->catchesPointer; })) << "fading";
    game->step(40);
    EXPECT_TRUE(all(hidden));
    EXPECT_EQ(controls().cameraButton->getComponent<WidgetFade>(), nullptr) << "camera and reset stay";

    // A script presses a hidden control by name, as before.
    GameObject* gas = game->scene().find("gas");
    ASSERT_NE(gas, nullptr);
    driverOf(truck()).gasSensitivity = 100;
    // press() is called on the button itself and does not go through the pointer, so it works
    // although the control is invisible and catches nothing.
    gas->getComponent<Button>()->press();
    game->step(3);
    EXPECT_FLOAT_EQ(driverOf(truck()).gas, 1);
    gas->getComponent<Button>()->release();

    input.touchDown(3, vec2(100, 600));
    game->step();
    // The two directions differ: fading out takes several steps, but a touch must bring full alpha
    // and pointer catching back within one.
    EXPECT_TRUE(all(shown)) << "back at once for the touch";

    controls().setDrivingControls(1);
    // Under Automatic this key would hide the controls, so their staying visible shows that
    // setting 1 overrides the last device.
    input.setKey(Key::S, true);
    game->step(40);
    EXPECT_TRUE(all(shown)) << "forced on";
    EXPECT_EQ(game->engine->prefs().getInt(keys::drivingControls), 1);

    controls().setDrivingControls(2);
    input.touchDown(4, vec2(100, 600));
    game->step(40);
    EXPECT_TRUE(all(hidden)) << "forced off";

    // 7 names no setting. Both the current setting and the stored number must stay at 2 from the
    // call before, so a bad value never reaches the preferences.
    controls().setDrivingControls(7);
    EXPECT_EQ(controls().drivingControlsSetting, DrivingControlsSetting::Hidden) << "a value out of range changes nothing";
    EXPECT_EQ(game->engine->prefs().getInt(keys::drivingControls), 2);
}

TEST_F(DrivingControls, TheNextRunStartsWithTheStoredSettingAndNoFade) {
    controls().setDrivingControls(2);
    game->gameManager().flow.playScene(GameManager::gameplayScene);
    // The run being left and the one wanted are the same scene, so the change is given two steps
    // before the wait by scene name.
    game->step(2);
    ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
    for (int i = 0; i < 600 && game->gameManager().run.stadiumIntro; ++i) game->step();
    EXPECT_EQ(controls().drivingControlsSetting, DrivingControlsSetting::Hidden);
    for (const Ref<WidgetFade>& f : controls().drivingControls) EXPECT_EQ(f->alpha, 0) << "hidden from the first frame";
}

TEST(UGUIButton, ShowsItsImageOnlyInsideTheYawWindow) {
    struct Case {
        float yaw;
        bool visible;
    };
    // The range (90, -30) runs from -30 up through 0 to 90. As yaw is given from 0 to 360, -30 is
    // met as 330: 330 and 90 themselves are visible, 329.5 and 90.5 are not.
    for (const Case c : {Case{0, true}, Case{45, true}, Case{90, true}, Case{90.5f, false}, Case{200, false},
                         Case{329.5f, false}, Case{330, true}, Case{359.9f, true}})
        EXPECT_EQ(UGUIButton::visibleAt(c.yaw, vec2(90, -30)), c.visible) << c.yaw;
}

TEST_F(DrivingControls, APinnedButtonWaitsForItsTarget) {
    GameObject& pinned = game->scene().createObject("Pinned", &game->object("Canvas/Gameplay")->transform());
    auto& rect = pinned.addComponent<RectLayout>();
    auto& image = pinned.addComponent<Image>();
    auto& button = pinned.addComponent<UGUIButton>();
    button.rectTransform = &rect;
    button.image = &image;
    button.camRange = vec2(90, -30);
    rect.anchoredPosition = vec2(7, 7);
    // Awakened only once its rect, image and range are wired but with no target yet, so the
    // untouched position (7, 7) shows that the button is waiting.
    game->scene().awaken(pinned);
    game->step(2);
    EXPECT_FALSE(button.initialized);
    EXPECT_EQ(rect.anchoredPosition, vec2(7, 7));

    GameObject& truckObject = *game->gameManager().activeTruck.get();
    button.targetTransform = &truckObject;
    button.worldTransform = &truckObject;
    // A yaw of 180 lies outside the window, so the button must take up its new position and still
    // keep its image switched off.
    truckObject.transform().setEulerAngles(vec3(0, 180, 0));
    game->step(2);
    EXPECT_TRUE(button.initialized);
    EXPECT_NE(rect.anchoredPosition, vec2(7, 7));
    EXPECT_FALSE(image.enabled());

    // truckObject refers to a destroyed object from here on; only the button may be read
    // afterwards.
    game->scene().destroy(&truckObject); // the button waits again instead of reading a dead truck
    game->step(2);
    EXPECT_FALSE(button.initialized);
}

} // namespace
} // namespace cf
