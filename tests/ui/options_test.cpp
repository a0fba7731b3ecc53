/*
 * Checks the way of the player's settings from the preference store through `StoredSettings` and
 * `Options` to the mixer, the engine, the truck and the panel's widgets, and back into the store.
 * The first tests need only a bare store or a fresh install. The others use a fixture that writes
 * the preference file before the game opens it, so `start()` comes before every other helper. Its
 * accessors look objects up in the current scene at each call and so keep working after
 * `startRun()`. Damage takes effect only once the countdown is over, which is why those tests also
 * call `runToGo()`.
 */
#include "common/GameMode.h"
#include "common/Keys.h"
#include "common/Selection.h"
#include "engine/audio/AudioSystem.h"
#include "engine/components/Environment.h"
#include "engine/components/Joints.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "support/GameHarness.h"
#include "truck/MonsterTruckController.h"
#include "truck/PlayerDriver.h"
#include "truck/Wheel.h"
#include "ui/Options.h"
#include "ui/StoredSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace cf {
namespace {

using test::GameHarness;
using test::TempDir;
using Stored = std::function<void(PreferenceStore&)>;

// Joints that are gone and joints whose object has no `Wheel` are skipped, so the result can be
// shorter than `wheelJoints`.
std::vector<Wheel*> wheelsOf(const MonsterTruckController& truck) {
    std::vector<Wheel*> out;
    for (HingeJointComponent* joint : truck.wheelJoints)
        if (Wheel* w = joint ? joint->gameObject().getComponent<Wheel>() : nullptr) out.push_back(w);
    return out;
}

// Damage on the truck and on each of its four wheels alike, or a mix (false).
bool damageEverywhere(const MonsterTruckController& truck, bool on) {
    // The count is checked so that a truck with missing wheels fails for `on` and for `off` alike,
    // instead of passing with nothing compared. Since a mix gives false for both values too, a
    // test should expect true for the state it wants, not false for the opposite one.
    const std::vector<Wheel*> wheels = wheelsOf(truck);
    if (wheels.size() != 4 || truck.shouldDamage != on) return false;
    for (const Wheel* w : wheels)
        if (w->shouldDamage != on) return false;
    return true;
}

TEST(StoredSettings, AnythingThisGameNeverWritesReadsAsTheFreshInstallsValue) {
    // Two kinds of foreign value: the right type out of range, such as graphics 5, and the wrong
    // type even where the number would fit, such as volume 1 stored as an int.
    const struct Case {
        const char* what;
        Stored store;
    } cases[] = {
        {"volume above 1", [](PreferenceStore& p) { p.setFloat(keys::mainVolume, 1.5f); }},
        {"volume below 0", [](PreferenceStore& p) { p.setFloat(keys::mainVolume, -0.1f); }},
        {"volume as text", [](PreferenceStore& p) { p.setString(keys::mainVolume, "loud"); }},
        {"volume as an int", [](PreferenceStore& p) { p.setInt(keys::mainVolume, 1); }},
        {"damage 2", [](PreferenceStore& p) { p.setInt(keys::shouldDamage, 2); }},
        {"damage as a float", [](PreferenceStore& p) { p.setFloat(keys::shouldDamage, 1); }},
        {"graphics 5", [](PreferenceStore& p) { p.setInt(keys::graphicQuality, 5); }},
        {"graphics -1", [](PreferenceStore& p) { p.setInt(keys::graphicQuality, -1); }},
        {"graphics as a float", [](PreferenceStore& p) { p.setFloat(keys::graphicQuality, 4); }},
        {"destruction 3", [](PreferenceStore& p) { p.setInt(keys::destructionQuality, 3); }},
        {"destruction as text", [](PreferenceStore& p) { p.setString(keys::destructionQuality, "1"); }},
        {"control type 2", [](PreferenceStore& p) { p.setInt(keys::controlType, 2); }},
        {"turn 0", [](PreferenceStore& p) { p.setFloat(keys::turnSensitivity, 0); }},
        {"return negative", [](PreferenceStore& p) { p.setFloat(keys::returnSensitivity, -3); }},
        {"gas huge", [](PreferenceStore& p) { p.setFloat(keys::gasSensitivity, 1e30f); }},
        {"engine brake as an int", [](PreferenceStore& p) { p.setInt(keys::engineBrakeSensitivity, 1); }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreferenceStore prefs(dir.path() / "preferences.json");
        // The cases share one file path, so the store is emptied to keep an earlier value from
        // leaking into the next case.
        prefs.deleteAll();
        c.store(prefs);
        // The whole value is compared: one bad entry must fall back to its default without
        // disturbing the other settings.
        EXPECT_EQ(StoredSettings::read(prefs), StoredSettings{});
    }
}

TEST(StoredSettings, WhatIsWrittenReadsBackButTheForcedDamageStaysUnwritten) {
    TempDir dir;
    PreferenceStore prefs(dir.path() / "preferences.json");
    // In order: volume, damage, graphics, destruction, control type, then turn, return, gas and
    // engine brake sensitivity. Each differs from the fresh install's value, so a field that is
    // not written or not read back shows up.
    const StoredSettings chosen{0, true, 4, 0, 1, 0.5f, 8, 4, 0.2f};
    // With false the damage key is left out altogether, and reading then gives the default, off.
    chosen.write(prefs, false);
    EXPECT_FALSE(prefs.hasKey(keys::shouldDamage));
    StoredSettings expected = chosen;
    expected.damage = false;
    EXPECT_EQ(StoredSettings::read(prefs), expected);
    chosen.write(prefs, true);
    EXPECT_EQ(StoredSettings::read(prefs), chosen);
    // The frame rate is not among the nine values, yet writing them leaves its key at 0. The
    // fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs.getInt(keys::fps, -1), 0);
}

TEST(FreshInstall, StoresTheDefaultSettingsAndPlaysThem) {
    TempDir dir;
    GameHarness game(dir.path()); // the garage's first frame, on its way into the first run
    const PreferenceStore& prefs = game.engine->prefs();
    EXPECT_FLOAT_EQ(prefs.getFloat(keys::mainVolume), 0.2f);
    EXPECT_FLOAT_EQ(prefs.getFloat(keys::turnSensitivity), 2);
    EXPECT_FLOAT_EQ(prefs.getFloat(keys::returnSensitivity), 3);
    EXPECT_FLOAT_EQ(prefs.getFloat(keys::gasSensitivity), 1);
    EXPECT_FLOAT_EQ(prefs.getFloat(keys::engineBrakeSensitivity), 0.8f);
    // The fallback of -1 is none of the expected values, so a key that was never stored cannot
    // pass as a default of 0.
    for (const auto& [key, value] : {std::pair{keys::fps, 0}, {keys::shouldDamage, 0}, {keys::graphicQuality, 2},
                                     {keys::destructionQuality, 2}, {keys::controlType, 0}})
        EXPECT_EQ(prefs.getInt(key, -1), value) << key;
    // The mixer works in decibels: 20 * log10(0.2) is about -13.98.
    EXPECT_NEAR(*game.engine->audio().getMixerParameter(AudioSystem::kMainVolume), -13.98f, 0.01f);
    EXPECT_EQ(game.engine->targetFrameRate(), 60);
    EXPECT_EQ(game.engine->graphicsQuality(), 2);
}

// A player past the first run, in the garage, with `stored` settings.
class Settings : public ::testing::Test {
protected:
    // By default nothing is stored beyond the mark of the first login, so the settings are those
    // of a fresh install.
    void start(const Stored& stored = [](PreferenceStore&) {}) {
        {
            // The inner block ends this store before the game opens the same file, and `save()`
            // puts the values on disk for it to read.
            PreferenceStore prefs(dir.path() / "preferences.json");
            prefs.setInt(keys::firstEverLogin, 1);
            stored(prefs);
            prefs.save();
        }
        game = std::make_unique<GameHarness>(dir.path());
        game->step(2);
    }
    void startRun(GameMode mode) {
        // Chosen before the scene change, because the run is set up from the selection when its
        // scene loads.
        selection().gameMode = mode;
        gm().flow.playScene(GameManager::gameplayScene);
        game->step(2);
        ASSERT_TRUE(game->runUntilScene(GameManager::gameplayScene));
    }
    void runToGo() {
        // The limit of 1200 frames turns a countdown that never ends into a failed assertion
        // instead of an endless loop.
        for (int frame = 0; frame < 1200 && !gm().run.countdownFinished; ++frame) game->step();
        ASSERT_TRUE(gm().run.countdownFinished);
    }
    GameManager& gm() { return game->gameManager(); }
    Options& options() { return *gm().refs.options.get(); }
    // The active truck changes with the garage's selector and with the scene, so a reference from
    // this call should not be kept across either.
    MonsterTruckController& truck() { return *gm().activeTruck->getComponent<MonsterTruckController>(); }
    PreferenceStore& prefs() { return game->engine->prefs(); }
    // The object and its component must exist in the current scene, as both are dereferenced
    // unchecked. The garage's panel lies under "MainCanvas", the run's under "Canvas".
    template <class T> T& widget(const char* path) { return *game->object(path)->getComponent<T>(); }
    float mixerDecibels() { return *game->engine->audio().getMixerParameter(AudioSystem::kMainVolume); }

    // Must stay ahead of `game`: members are destroyed in reverse order, and the directory has to
    // outlast the game using it.
    TempDir dir;
    std::unique_ptr<GameHarness> game;
};

TEST_F(Settings, StoredSettingsReachTheScreenTheEngineAndTheTruck) {
    // Each value differs from the fresh install's, so a setting that is not passed on cannot go
    // unnoticed.
    start([](PreferenceStore& p) {
        p.setFloat(keys::mainVolume, 1);
        p.setInt(keys::fps, 1);
        p.setInt(keys::shouldDamage, 1);
        p.setInt(keys::graphicQuality, 0);
        p.setInt(keys::destructionQuality, 1);
        p.setInt(keys::controlType, 1);
        p.setFloat(keys::turnSensitivity, 4.5f);
    });
    EXPECT_FLOAT_EQ(widget<Slider>("MainCanvas/Settings/VolumeSlider").value, 1);
    // Full volume is 0 decibels, as log10(1) is 0.
    EXPECT_FLOAT_EQ(mixerDecibels(), 0);
    EXPECT_EQ(game->engine->targetFrameRate(), 30);
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/FrameRateText").text, "30 fps");
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/VolumeValue").text, "100%");
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/TurnValue").text, "4.5");
    EXPECT_TRUE(widget<Toggle>("MainCanvas/Settings/DamageToggle").isOn);
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/GraphicsText").text, "very low");
    EXPECT_EQ(game->engine->graphicsQuality(), 0);
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/DestructionText").text, "medium");
    EXPECT_EQ(widget<Dropdown>("MainCanvas/Settings/ControlsDropdown").value, 1);
    EXPECT_FLOAT_EQ(widget<Slider>("MainCanvas/Settings/TurnSlider").value, 4.5f);
    EXPECT_FLOAT_EQ(truck().playerDriver()->turnSensitivity, 4.5f);
    // The store is back at 0 while the engine still runs at 30, which is why the run started below
    // plays at 60.
    EXPECT_EQ(prefs().getInt(keys::fps, -1), 0) << "30 frames per second holds for this scene only";
    // Kept only to show that the selector really brought another truck, so that the checks after
    // it do not look at the first one again.
    const GameObject* shown = gm().activeTruck.get();
    gm().garage.truckSelector(1);
    ASSERT_NE(gm().activeTruck.get(), shown);
    EXPECT_FALSE(truck().shadowProject->activeSelf()) << "the next truck on the stand shows the level too";
    EXPECT_FLOAT_EQ(truck().playerDriver()->turnSensitivity, 4.5f);

    startRun(Freestyle);
    EXPECT_EQ(game->engine->targetFrameRate(), 60);
    EXPECT_FLOAT_EQ(truck().playerDriver()->turnSensitivity, 4.5f);
    // Graphics level 0 turns off the wheels' particles and the truck's projected shadow; both must
    // hold for the run's newly made truck too.
    for (const Wheel* w : wheelsOf(truck())) EXPECT_FALSE(w->shouldParticle);
    EXPECT_FALSE(truck().shadowProject->activeSelf());
    EXPECT_EQ(game->engine->graphicsQuality(), 0);
}

// Two rates, wrapping both ways; a rate the game does not know changes nothing, and stored it
// reads as 60 frames per second.
TEST_F(Settings, TheFrameRateControlWrapsAndKnowsOnlyItsTwoRates) {
    start([](PreferenceStore& p) { p.setInt(keys::fps, 7); });
    EXPECT_EQ(game->engine->targetFrameRate(), 60);
    // The steps build on each other, from index 0: +1 gives 1 (30 fps), +1 passes the end and
    // gives 0 (60 fps), -1 passes the start and gives 1 again. From there INT_MIN also falls below
    // 0 and lands on the last index, 1.
    const struct Case {
        int step, fps;
        const char* text;
    } cases[] = {{1, 30, "30 fps"}, {1, 60, "60 fps"}, {-1, 30, "30 fps"}, {INT_MIN, 30, "30 fps"}};
    for (const Case& c : cases) {
        options().FrameRateSelector(c.step);
        EXPECT_EQ(game->engine->targetFrameRate(), c.fps) << c.step;
        EXPECT_EQ(widget<Text>("MainCanvas/Settings/FrameRateText").text, c.text) << c.step;
    }
    // The valid indices are 0 and 1, so the 30 fps left by the last step must remain.
    options().setFPS(2);
    EXPECT_EQ(game->engine->targetFrameRate(), 30);
    EXPECT_EQ(options().frameRateIndex, 1);
}

TEST_F(Settings, GraphicsLevelsWrapAroundBothWays) {
    start();
    // Passing an end lands on the opposite end however far the step goes: 2 with INT_MAX gives 0,
    // where a remainder by 5 would give 4. That sum does not fit an int either, so the selector
    // cannot simply add the two.
    const struct Case {
        int from, step, to;
        const char* text;
        bool particles;
    } cases[] = {{0, -1, 4, "very high", true}, {4, 1, 0, "very low", false}, {2, -1, 1, "low", false},
                 {1, 1, 2, "medium", true}, {2, INT_MAX, 0, "very low", false}, {2, INT_MIN, 4, "very high", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set directly, so that each case starts from its own level and not from the previous
        // result.
        options().graphicsIndex = c.from;
        options().GraphicQualitySelector(c.step);
        EXPECT_EQ(options().graphicsIndex, c.to);
        EXPECT_EQ(game->engine->graphicsQuality(), c.to);
        EXPECT_EQ(widget<Text>("MainCanvas/Settings/GraphicsText").text, c.text);
        // Particles and the projected shadow switch together: off at levels 0 and 1, on at 2 and
        // 4.
        for (const Wheel* w : wheelsOf(truck())) EXPECT_EQ(w->shouldParticle, c.particles);
        EXPECT_EQ(truck().shadowProject->activeSelf(), c.particles);
    }
    // Destruction has three levels, 0 to 2: -1 from 0 gives 2, "high", and +1 from there gives 0,
    // "low".
    options().destructionIndex = 0;
    options().DestructionQualitySelector(-1);
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/DestructionText").text, "high");
    options().DestructionQualitySelector(1);
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/DestructionText").text, "low");
}

TEST_F(Settings, TheVolumeSlidersZeroEndIsSilence) {
    start();
    // Decibels are 20 * log10(volume), so 0.1 gives -20. The scale ends at -80: 1e-6 would give
    // -120, and 0 has no logarithm at all.
    const struct Case {
        float volume, decibels;
    } cases[] = {{1, 0}, {0.1f, -20}, {0, -80}, {1e-6f, -80}};
    for (const Case& c : cases) {
        options().setVolume(c.volume);
        EXPECT_NEAR(mixerDecibels(), c.decibels, 1e-4f) << c.volume;
    }
    // The floor applies to the mixer only; the store gets the last volume exactly as it was set.
    options().saveSettings();
    EXPECT_EQ(prefs().getFloat(keys::mainVolume, -1), 1e-6f);
}

// The panel's controls are bound to the setters, and leaving it stores what they show.
TEST_F(Settings, ThePanelOpensChangesAndStoresOnTheWayBack) {
    start();
    widget<Button>("MainCanvas/MainMenu/SettingsBtn").click();
    EXPECT_TRUE(game->object("MainCanvas/Settings")->activeSelf());
    EXPECT_FALSE(game->object("MainCanvas/MainMenu")->activeSelf());
    widget<Slider>("MainCanvas/Settings/VolumeSlider").setValue(0.5f);
    widget<Slider>("MainCanvas/Settings/GasSlider").setValue(2.5f);
    widget<Toggle>("MainCanvas/Settings/DamageToggle").setIsOn(true);
    widget<Button>("MainCanvas/Settings/GraphicsNext").click();
    widget<Dropdown>("MainCanvas/Settings/ControlsDropdown").setValue(1);
    // Half volume is 20 * log10(0.5), about -6.02. This and the next checks come before the way
    // back, so they show that changes are heard and felt at once, not only after storing.
    EXPECT_NEAR(mixerDecibels(), -6.02f, 0.01f);
    EXPECT_FLOAT_EQ(truck().playerDriver()->gasSensitivity, 2.5f);
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/VolumeValue").text, "50%");
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/GasValue").text, "2.5");
    widget<Button>("MainCanvas/Settings/FrameRateNext").click();
    EXPECT_EQ(game->engine->targetFrameRate(), 30);
    EXPECT_EQ(widget<Text>("MainCanvas/Settings/FrameRateText").text, "30 fps");
    widget<Button>("MainCanvas/Settings/SettingsBackBtn").click();
    EXPECT_FALSE(game->object("MainCanvas/Settings")->activeSelf());
    EXPECT_TRUE(game->object("MainCanvas/MainMenu")->activeSelf());
    // Graphics went from the default 2 to 3 with one click. Volume, damage, control type and gas
    // are as set above; the other four values are still the defaults.
    EXPECT_EQ(StoredSettings::read(prefs()), (StoredSettings{0.5f, true, 3, 2, 1, 2, 3, 2.5f, 0.8f}));
}

TEST_F(Settings, TheResultsOfARunOpenThemToo) {
    start();
    startRun(Freestyle);
    // Called directly to reach the results without driving the run to its end.
    gm().run.startEndRoutine();
    game->step();
    widget<Button>("Canvas/Results/SettingsBtn").click();
    ASSERT_TRUE(game->object("Canvas/Settings")->activeInHierarchy());
    widget<Button>("Canvas/Settings/GraphicsPrev").click();
    // One step down from the default level 2; the way back then has to store that 1.
    EXPECT_EQ(game->engine->graphicsQuality(), 1);
    widget<Button>("Canvas/Settings/SettingsBackBtn").click();
    EXPECT_FALSE(game->object("Canvas/Settings")->activeSelf());
    EXPECT_EQ(prefs().getInt(keys::graphicQuality), 1);
}

TEST_F(Settings, EveryOperationCanBeCalledByName) {
    start();
    // Arguments are given as text, as a call by name has them, and cover operations with no
    // argument, a bool, an int and a float.
    const struct Case {
        const char* op;
        std::vector<std::string> args;
    } cases[] = {{"initiate", {}},
                 {"setVolume", {"0.5"}},
                 {"setFPS", {"1"}},
                 {"FrameRateSelector", {"-1"}},
                 {"toggleDamage", {"true"}},
                 {"enterVRmode", {"false"}},
                 {"GraphicQualitySelector", {"-1"}},
                 {"DestructionQualitySelector", {"1"}},
                 {"setControls", {"0"}},
                 {"setTurnSensitivity", {"2"}},
                 {"setReturnSensitivity", {"3"}},
                 {"setGasSensitivity", {"1"}},
                 {"setEngineBrakeSensitivity", {"0.8"}},
                 {"enableParticles", {"false"}},
                 {"saveSettings", {}}};
    // `Done` shows that the name was found and the text accepted; what the operations do is the
    // matter of the other tests.
    for (const Case& c : cases)
        EXPECT_EQ(invoke(game->scene(), std::string("GAME_MANAGER/Options.") + c.op, Args(c.args)), InvokeResult::Done)
            << c.op;
}

TEST_F(Settings, VRHidesTheMenusAndTheFogAndTheBackKeyLeavesIt) {
    start();
    // Belongs to the garage's scene, so it must not be used after `startRun()` further down. The
    // input is the engine's and is used across the change.
    const Fog& fog = game->scene().extension<SceneEnvironment>().fog;
    ASSERT_EQ(invoke(game->scene(), "GAME_MANAGER/GameManager.enterVRmode", Args({"true"})), InvokeResult::Done);
    EXPECT_TRUE(game->engine->stereo());
    EXPECT_FALSE(game->object("MainCanvas")->activeSelf());
    EXPECT_FALSE(game->object("HUD")->activeSelf()) << "the money box goes with the menus";
    EXPECT_FALSE(fog.enabled);
    Input& input = game->engine->input();
    // Held for one frame and then released, which makes a single press; the release also allows a
    // second press later.
    input.setKey(Key::Escape, true);
    game->step();
    input.setKey(Key::Escape, false);
    game->step();
    EXPECT_FALSE(game->engine->stereo());
    EXPECT_TRUE(game->object("MainCanvas")->activeSelf());
    EXPECT_TRUE(game->object("HUD")->activeSelf());
    EXPECT_TRUE(fog.enabled);
    EXPECT_FALSE(widget<Toggle>("MainCanvas/Settings/VRToggle").isOn);

    startRun(Freestyle);
    options().enterVRmode(true);
    input.setKey(Key::Escape, true);
    game->step();
    input.setKey(Key::Escape, false);
    // The extra frames give a wrongly triggered quit time to load the garage, which the scene
    // check below would then notice.
    game->step(30);
    EXPECT_FALSE(game->engine->stereo());
    EXPECT_EQ(game->scene().buildIndex(), GameManager::gameplayScene) << "the key that leaves VR stays in the run";
}

TEST_F(Settings, DemolitionDerbyForcesDamageFromGoAndNeverStoresIt) {
    start([](PreferenceStore& p) { p.setInt(keys::shouldDamage, 0); });
    startRun(DemolitionDerby);
    // The mode already counts damage as on, while the truck itself stays unharmed until the
    // countdown ends.
    EXPECT_TRUE(options().damageOn());
    EXPECT_TRUE(damageEverywhere(truck(), false)) << "the drop onto the start line is no crash";
    runToGo();
    EXPECT_TRUE(damageEverywhere(truck(), true));
    // Switching it off must have no effect on the truck in this mode.
    options().toggleDamage(false);
    EXPECT_TRUE(damageEverywhere(truck(), true));
    // Even with the switch on at the time of saving, the stored 0 must survive, or the forced
    // damage would follow the player into other modes.
    options().toggleDamage(true);
    options().saveSettings();
    EXPECT_EQ(prefs().getInt(keys::shouldDamage, -1), 0);
}

TEST_F(Settings, ElsewhereTheSwitchRulesFromGoAndAtOnceAfterwards) {
    start([](PreferenceStore& p) { p.setInt(keys::shouldDamage, 1); });
    startRun(Freestyle);
    // The stored switch is on, yet the truck takes no damage before the countdown ends, just as in
    // the derby.
    EXPECT_TRUE(damageEverywhere(truck(), false));
    runToGo();
    EXPECT_TRUE(damageEverywhere(truck(), true));
    // After the start no further wait is needed: the truck and all four wheels follow in the same
    // call. Here the choice is the player's own, so saving replaces the stored 1 with 0.
    options().toggleDamage(false);
    EXPECT_TRUE(damageEverywhere(truck(), false));
    options().saveSettings();
    EXPECT_EQ(prefs().getInt(keys::shouldDamage, -1), 0);
}

} // namespace
} // namespace cf
