/*
 * Keeps the player's settings and applies each change to the engine, the active truck and the
 * settings screen together. The setters write into `current_` or an index member and pass the
 * value on to whatever is present; nothing reaches the preferences until `saveSettings`.
 * `initiate` runs the stored values through those same setters, so the truck, input manager and
 * canvases should be handed over before it. A truck that arrives later gets the values in force
 * through `useTruck`.
 */
#include "ui/Options.h"

#include "common/Keys.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Decibels.h"
#include "engine/components/RenderSettings.h"
#include "engine/core/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "truck/MonsterTruckController.h"
#include "truck/PlayerDriver.h"
#include "ui/InputManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace cf {
namespace {

constexpr int fullRate = 60, halfRate = 30; // frames per second
// An index into `graphicNames`: levels 0 and 1 go without wheel particles and the shadow
// projector.
constexpr int firstLevelWithParticles = 2;  // "medium"

// A step past either end comes round at the other; a script may step by any int.
int stepped(int index, int step, int levels) {
    // Added in 64 bits, as a large step from a script could overflow an int. The wrap is not a
    // modulo: with 5 levels, 4 and +1 give 0, and 1 and -3 give 4, the last level, not 3.
    const int64_t next = int64_t{index} + step;
    if (next < 0) return levels - 1;
    if (next >= levels) return 0;
    return static_cast<int>(next);
}

void setSlider(const Ref<Slider>& slider, float v) {
    if (Slider* s = slider.get()) s->setValue(v, false);
}

void setLabel(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->setText(std::move(text));
}

std::string oneDecimal(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    return text;
}

} // namespace

void Options::configure(const Fields& f) {
    renderSettings = f.component<RenderSettings>("renderSettings");
    for (GameObject* o : f.objects("vrHidden")) vrHidden.emplace_back(o);
    mainAudioSlider = f.component<Slider>("mainAudioSlider");
    mainAudioText = f.component<Text>("mainAudioText");
    frameRateText = f.component<Text>("frameRateText");
    damageToggle = f.component<Toggle>("damageToggle");
    vrToggle = f.component<Toggle>("vrToggle");
    graphicsIndex = f.getInt("graphicsIndex", graphicsIndex);
    graphicText = f.component<Text>("graphicText");
    destructionIndex = f.getInt("destructionIndex", destructionIndex);
    destructionText = f.component<Text>("destructionText");
    turnSensitivitySlider = f.component<Slider>("turnSensitivitySlider");
    returnSensitivitySlider = f.component<Slider>("returnSensitivitySlider");
    gasSensitivitySlider = f.component<Slider>("gasSensitivitySlider");
    engineBrakeSensitivitySlider = f.component<Slider>("engineBrakeSensitivitySlider");
    turnSensitivityText = f.component<Text>("turnSensitivityText");
    returnSensitivityText = f.component<Text>("returnSensitivityText");
    gasSensitivityText = f.component<Text>("gasSensitivityText");
    engineBrakeSensitivityText = f.component<Text>("engineBrakeSensitivityText");
    controlsDropdown = f.component<Dropdown>("controlsDropdown");
}

void Options::publishOperations(OperationTable& ops) {
    ops.add("initiate", [this] { initiate(); });
    ops.addFloat("setVolume", [this](float v) { setVolume(v); });
    ops.addInt("setFPS", [this](int i) { setFPS(i); });
    ops.addInt("FrameRateSelector", [this](int i) { FrameRateSelector(i); });
    ops.addBool("toggleDamage", [this](bool d) { toggleDamage(d); });
    ops.addBool("enterVRmode", [this](bool enter) { enterVRmode(enter); });
    ops.addInt("GraphicQualitySelector", [this](int i) { GraphicQualitySelector(i); });
    ops.addInt("DestructionQualitySelector", [this](int i) { DestructionQualitySelector(i); });
    ops.addInt("setControls", [this](int i) { setControls(i); });
    ops.addFloat("setTurnSensitivity", [this](float v) { setTurnSensitivity(v); });
    ops.addFloat("setReturnSensitivity", [this](float v) { setReturnSensitivity(v); });
    ops.addFloat("setGasSensitivity", [this](float v) { setGasSensitivity(v); });
    ops.addFloat("setEngineBrakeSensitivity", [this](float v) { setEngineBrakeSensitivity(v); });
    ops.addBool("enableParticles", [this](bool p) { enableParticles(p); });
    ops.add("saveSettings", [this] { saveSettings(); });
}

// The VR viewer hides every control, so the back key (Escape) is the way out of it.
void Options::lateUpdate() {
    if (vr_ && engine().input().getKeyDown(Key::Escape)) enterVRmode(false);
}

// `stored` is a copy, so the setters can fill `current_` without disturbing what is still to be
// applied. The level loops step upwards and wrap: from 2 to a stored 1 they pass 3, 4 and 0. They
// end only because the stored levels lie within the ranges the selectors step through.
void Options::initiate() {
    PreferenceStore& prefs = engine().prefs();
    const StoredSettings stored = StoredSettings::read(prefs);
    setVolume(stored.mainVolume);
    // A rate the game does not know reads as 60 frames per second, as a missing one does.
    setFPS(prefs.getInt(keys::fps) == 1 ? 1 : 0);
    toggleDamage(stored.damage);
    // VR is not among the settings applied from the store: a scene starts outside it.
    enterVRmode(false);
    // Every level on the way is applied, as stepping through them on the screen would.
    while (graphicsIndex != stored.graphicQuality) GraphicQualitySelector(1);
    while (destructionIndex != stored.destructionQuality) DestructionQualitySelector(1);
    setControls(stored.controlType);
    setSensitivities(stored);
    // Last, since it writes what the setters above have gathered; any earlier, it would store
    // values not yet read back.
    saveSettings();
}

// The slider's 0 end has no finite level in decibels: it is the mixer's silence.
void Options::setVolume(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    current_.mainVolume = v;
    // Amplitude to decibels: 1 gives 0 dB and 0.5 about -6 dB. Very small volumes would fall below
    // the mixer's silence and are held there; 0 skips the logarithm, which would be minus
    // infinity.
    const float decibels = v > 0 ? std::max(20 * std::log10(v), kSilentDecibels) : kSilentDecibels;
    engine().audio().setMixerParameter(AudioSystem::kMainVolume, decibels);
    setSlider(mainAudioSlider, v);
    setLabel(mainAudioText, std::to_string(static_cast<int>(std::lround(v * 100))) + "%");
}

// The window holds this rate unless the command line gave one.
void Options::setFPS(int i) {
    // Refused before anything changes, which also keeps the index valid for `frameRateNames`
    // below.
    if (i != 0 && i != 1) return;
    frameRateIndex = i;
    engine().setTargetFrameRate(i == 0 ? fullRate : halfRate);
    setLabel(frameRateText, frameRateNames[static_cast<size_t>(i)]);
}

// With two rates, a step either way leads to the other one.
void Options::FrameRateSelector(int i) { setFPS(stepped(frameRateIndex, i, static_cast<int>(frameRateNames.size()))); }

// `current_` keeps the player's own choice, while the switch and the truck get `damageOn()`. In a
// mode that forces damage, switching it off is remembered but the switch springs back to on.
void Options::toggleDamage(bool d) {
    current_.damage = d;
    if (Toggle* t = damageToggle.get()) t->setIsOn(damageOn(), false);
    // Before "GO!" the truck is left alone; `startCountingCrashes` sends it the damage in force at
    // that time.
    if (!crashesCount) return;
    if (MonsterTruckController* t = truck()) t->setDamage(damageOn());
}

void Options::startCountingCrashes() {
    crashesCount = true;
    if (MonsterTruckController* t = truck()) t->setDamage(damageOn());
}

// The truck is set first, as the calls below find it through `truck()` and `driver()`. They pass
// the present values back in, which changes no setting and only brings the new truck up to date.
void Options::useTruck(GameObject& truck) {
    activeTruck = &truck;
    toggleDamage(current_.damage);
    showGraphicsLevelOnTruck();
    setSensitivities(current_);
}

// Can be called again with the same value, as `initiate` does: each step sets a state and none
// toggles one. The rig and the canvases are always opposite, so one of the two views is left.
void Options::enterVRmode(bool enter) {
    vr_ = enter;
    if (GameObject* rig = vrRig.get()) rig->setActive(enter);
    if (GameObject* c = canvas.get()) c->setActive(!enter);
    for (const ObjectRef& shown : vrHidden)
        if (GameObject* o = shown.get()) o->setActive(!enter);
    engine().setStereo(enter);
    // The VR view goes without the scene's fog.
    if (RenderSettings* r = renderSettings.get()) {
        r->fog = !enter;
        // The changed fog flag takes effect through `apply`.
        r->apply();
    }
    if (Toggle* t = vrToggle.get()) t->setIsOn(enter, false);
}

// `stepped` keeps the index within 0..4, which the lookup in `graphicNames` relies on.
void Options::GraphicQualitySelector(int i) {
    graphicsIndex = stepped(graphicsIndex, i, StoredSettings::graphicLevels);
    engine().setGraphicsQuality(graphicsIndex);
    if (Text* t = graphicText.get()) t->setText(graphicNames[static_cast<size_t>(graphicsIndex)]);
    showGraphicsLevelOnTruck();
}

// Needed for a new level and for a new truck alike, since particles and shadow belong to the truck
// and not to the engine's quality level.
void Options::showGraphicsLevelOnTruck() {
    const bool detailed = graphicsIndex >= firstLevelWithParticles;
    enableParticles(detailed);
    if (MonsterTruckController* t = truck())
        if (GameObject* shadow = t->shadowProject.get()) shadow->setActive(detailed);
}

// The stadium reads the level from the store when it builds its elements.
void Options::DestructionQualitySelector(int i) {
    // Only the index and its label change here. The store gets the level from `saveSettings`, so a
    // stadium built before that still reads the old one.
    destructionIndex = stepped(destructionIndex, i, StoredSettings::destructionLevels);
    if (Text* t = destructionText.get()) t->setText(destructionNames[static_cast<size_t>(destructionIndex)]);
}

// The garage has no driving controls: there only the choice changes.
void Options::setControls(int i) {
    // Any value but 0 is kept as 1, so the stored type and the dropdown's index stay within two
    // choices. `InputManager::setControls` draws the same line itself and can take `i` as it is.
    current_.controlType = i == 0 ? 0 : 1;
    if (InputManager* input = inputManager.get()) input->setControls(i);
    if (Dropdown* d = controlsDropdown.get()) d->setValue(current_.controlType, false);
}

// One sensitivity: the stored value, the driver's and the slider's.
void Options::setSensitivity(float StoredSettings::*stored, float PlayerDriver::*driven, const Ref<Slider>& slider,
                             const Ref<Text>& text, float v) {
    // The member pointers choose which field of the settings and of the driver is meant, so the
    // four setters share one body. Without a driver the value is still kept, and `useTruck` hands
    // it on later.
    current_.*stored = v;
    if (PlayerDriver* d = driver()) d->*driven = v;
    setSlider(slider, v);
    setLabel(text, oneDecimal(v));
}

// `s` may be `current_` itself, as in `useTruck`. That works because each value is passed as a
// copy before the setter writes it back to the same field.
void Options::setSensitivities(const StoredSettings& s) {
    setTurnSensitivity(s.turnSensitivity);
    setReturnSensitivity(s.returnSensitivity);
    setGasSensitivity(s.gasSensitivity);
    setEngineBrakeSensitivity(s.engineBrakeSensitivity);
}

void Options::setTurnSensitivity(float v) {
    setSensitivity(&StoredSettings::turnSensitivity, &PlayerDriver::turnSensitivity, turnSensitivitySlider, turnSensitivityText,
                   v);
}

void Options::setReturnSensitivity(float v) {
    setSensitivity(&StoredSettings::returnSensitivity, &PlayerDriver::returnSensitivity, returnSensitivitySlider,
                   returnSensitivityText, v);
}

void Options::setGasSensitivity(float v) {
    setSensitivity(&StoredSettings::gasSensitivity, &PlayerDriver::gasSensitivity, gasSensitivitySlider, gasSensitivityText, v);
}

void Options::setEngineBrakeSensitivity(float v) {
    setSensitivity(&StoredSettings::engineBrakeSensitivity, &PlayerDriver::engineBrakeSensitivity,
                   engineBrakeSensitivitySlider, engineBrakeSensitivityText, v);
}

// Acts on the truck alone and is not stored: the next graphics level or truck sets the particles
// by level again.
void Options::enableParticles(bool p) {
    if (MonsterTruckController* t = truck()) t->setWheelParticles(p);
}

void Options::saveSettings() {
    // A copy completed from the two index members, because the selectors leave the levels in
    // `current_` untouched.
    StoredSettings s = current_;
    s.graphicQuality = graphicsIndex;
    s.destructionQuality = destructionIndex;
    // The second argument is false in a mode that forces damage, which keeps the stored damage
    // choice as it was.
    s.write(engine().prefs(), !modeForcesDamage);
}

// Looked up at each call instead of kept, so there is no pointer to renew when `activeTruck`
// changes; callers must expect null.
MonsterTruckController* Options::truck() const {
    GameObject* t = activeTruck.get();
    return t ? t->getComponent<MonsterTruckController>() : nullptr;
}

PlayerDriver* Options::driver() const {
    GameObject* t = activeTruck.get();
    return t ? t->getComponent<PlayerDriver>() : nullptr;
}

} // namespace cf
