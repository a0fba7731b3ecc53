/*
 * Runs the garage: the truck on the stand, buying and selecting trucks, and the choice of mode,
 * stadium and weather. Two notions of "current truck" are kept apart: `c` is the catalogue
 * position being looked at, while the selection and the preferences hold the id of the truck
 * chosen to drive. Browsing moves `c` and rebuilds the truck on the stand; choosing copies that
 * truck's id into the selection, and leaving moves `c` back to it. The other choices are written
 * to the selection first, and the labels, pictures and weather are then redrawn from it.
 */
#include "flow/Garage.h"

#include "common/Keys.h"
#include "common/Selection.h"
#include "common/TextFormat.h"
#include "engine/components/Rigidbody.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "flow/GameManager.h"
#include "flow/SaveNotice.h"
#include "flow/SeedHash.h"
#include "flow/StadiumPreview.h"
#include "flow/TruckFigures.h"
#include "truck/MonsterTruckController.h"
#include "truck/TruckManager.h"
#include "ui/CameraManager.h"
#include "ui/Options.h"
#include "world/WeatherManager.h"

#include <algorithm>
#include <cstdint>

namespace cf {
namespace {

// Steps from `value` over `count` entries; a step past either end lands on the other end,
// however far (in 64 bits, so that no step from a script can overflow).
int wrapStep(int value, int step, int count) {
    // With 4 entries, 3 plus 1 gives 0 and 0 minus 1 gives 3; 1 plus 5 also gives 0, not 2, since
    // a step is not taken modulo the count. With no entries the result is 0 or -1, neither of
    // which may be used as an index.
    const int64_t next = int64_t{value} + step;
    if (next >= count) return 0;
    if (next < 0) return count - 1;
    return static_cast<int>(next);
}

constexpr const char* dayTimeNames[] = {"Day", "Sunset", "Evening", "Night"};

// Transparency alone would leave an unseen widget catching clicks, so both properties change
// together. The objects themselves stay active.
void showFaded(const std::vector<Ref<WidgetFade>>& widgets, bool shown) {
    for (const Ref<WidgetFade>& w : widgets)
        if (WidgetFade* fade = w.get()) {
            fade->alpha = shown ? 1.0f : 0.0f;
            fade->catchesPointer = shown;
        }
}

} // namespace

// Takes a catalogue position, not a truck id. The range is checked before anything is destroyed,
// so a bad position leaves the present truck on the stand.
void Garage::initiateActiveTruckForGarage(int i) {
    if (i < 0 || i >= static_cast<int>(gm_.catalogue.trucks.size())) {
        Log::error("garage: no truck at catalogue position " + std::to_string(i));
        return;
    }
    // The old truck is found by its tag rather than through activeTruck, so one that the scene
    // itself brought along is replaced as well.
    if (GameObject* shown = gm_.scene().findWithTag("Player")) gm_.scene().destroy(shown);
    Transform* stand = gm_.refs.garageTurntable ? &gm_.refs.garageTurntable->transform() : nullptr;
    GameObject& truck = gm_.scene().instantiate(*gm_.catalogue.trucks[static_cast<size_t>(i)], vec3(0, 3.26f, 0),
                                            fromEuler(vec3(0, -117, 0)), stand);
    gm_.activeTruck = &truck;
    if (Options* o = gm_.refs.options.get()) o->useTruck(truck);
    // The truck is here to be looked at: with its controller off and a kinematic chassis, neither
    // input nor gravity moves it from the stand.
    if (auto* controller = truck.getComponent<MonsterTruckController>()) controller->TurnOnOff(false);
    if (auto* chassis = truck.getComponent<Rigidbody>()) chassis->setKinematic(true);
    if (GameObject* probe = truck.find("Reflection Probe")) probe->setActive(true);
    // The truck brings its own cameras, which would compete with the garage camera that
    // enterCameraMode places.
    if (GameObject* cameras = truck.find("CAMERAS"))
        if (auto* manager = cameras->getComponent<CameraManager>()) manager->deactivateAll();
    if (auto* identity = truck.getComponent<TruckManager>()) identity->initialize();
    // Comes last, when the new truck is in activeTruck and its probe has been switched on.
    gm_.renderReflectionProbe();
}

// If the selected id is not in the catalogue, the position is negative: an error is logged and no
// truck is put up. The first step in truckSelector brings `c` back into range.
void Garage::enter() {
    const int position = gm_.catalogue.positionOf(selection().selectedTruckIndex);
    initiateActiveTruckForGarage(position);
    enterCameraMode(0);
    c = position;
    // The reset precedes the two calls below because both read the selection; after them, the menu
    // and the sky would still show the last run's choices.
    selection().resetRunChoices();
    showModeChoice(); // the mode the garage opens with, and its map
    gm_.applyWeather();
}

void Garage::showModeChoice() const {
    const SceneRefs& r = gm_.refs;
    // A number that names no mode (a script's) has no entry to show.
    if (Dropdown* d = r.modeDropdown.get(); d && selection().gameMode >= 0 &&
                                             selection().gameMode < static_cast<int>(d->options.size()))
        d->setValue(selection().gameMode, false);
    const ModeSettings& m = gm_.mode();
    // Arrows and details are decided separately: a mode that drives in a stadium the player can't
    // choose shows the details without the arrows.
    showFaded(r.stadiumArrows, m.usesChosenStadium());
    showFaded(r.stadiumDetails, m.drivesInStadium());
    showStadiumChoice();
}

void Garage::showStadiumChoice() const {
    // Smash attack and derby always run in the generated stadium, whichever one is chosen.
    const int chosen = selection().selectedStadiumIndex;
    const ModeSettings& m = gm_.mode();
    // Entry 1 stands for the generated stadium. With stadium 3 chosen, i is 1 if the mode
    // generates its stadium and 3 if not. A negative choice becomes a huge size_t, which the size
    // checks below turn away.
    const size_t i = static_cast<size_t>(m.runsInGeneratedStadium(chosen) ? 1 : chosen);
    const SceneRefs& r = gm_.refs;
    // A run on the hill road or in the city has no stadium to name: its mode names it.
    if (Text* t = r.stadiumName.get(); t && !m.drivesInStadium()) t->setText(m.name);
    else if (t && i < r.stadiumNames.size()) t->setText(r.stadiumNames[i]);
    if (Image* img = r.stadiumImage.get(); img && i < r.stadiumSprites.size()) {
        const std::string& sprite = r.stadiumSprites[i];
        img->picture = sprite;
        // A name with the layout prefix gets a plan drawn from the rest of the name. For other
        // names the plan is set to null, which removes the one left by the stadium shown before.
        img->plan = sprite.starts_with(layoutPicturePrefix)
                        ? generatedStadiumPlan(gm_.engine(), sprite.substr(std::string_view(layoutPicturePrefix).size()),
                                               gm_.mode())
                        : nullptr;
    }
    // A seed has an effect on the generated stadium, so its input field appears with entry 1
    // alone.
    if (GameObject* seed = r.seedInputField.get()) seed->setActive(i == 1);
}

void Garage::showTruckCaption() const {
    if (TruckManager* t = gm_.catalogue.at(c)) showSelectControl(*t);
}

// An owned truck offers "SELECT", another one its price. A balance equal to the price counts as
// affordable, just as in selectTruckBTN, so the colour agrees with what pressing the button does.
void Garage::showSelectControl(const TruckManager& truck) const {
    const bool owned = gm_.wallet().owns(truck.id);
    if (Text* caption = gm_.refs.selectTruckBTNtext.get()) caption->setText(owned ? "SELECT" : floatText(truck.price));
    if (Image* button = gm_.refs.selectTruckBTNimage.get())
        button->color = owned                                 ? gm_.refs.selectColor
                        : gm_.wallet().balance() >= truck.price ? gm_.refs.affordableColor
                                                                : gm_.refs.unaffordableColor;
}

// Takes a truck id. The preference is written too because GameManager::start reloads the selection
// from it in the next scene. The truck on the stand does not change.
void Garage::setSelectedTruckIndex(int id) {
    selection().selectedTruckIndex = id;
    gm_.engine().prefs().setInt(keys::selectedTruck, id);
}

// Not the counterpart of the setter: that one takes an id, while this returns the id's catalogue
// position, negative if there is none.
int Garage::getSelectedTruckIndex() const { return gm_.catalogue.positionOf(selection().selectedTruckIndex); }

// View 0 goes with the main menu and view 1 with the first truck purchase. A negative number turns
// into a huge index, so it is refused like one past the end, and the camera stays where it is.
void Garage::enterCameraMode(int i) {
    GameObject* camera = gm_.refs.mainCamera.get();
    const size_t k = static_cast<size_t>(i);
    if (!camera || k >= gm_.refs.garageCameraPositions.size() || k >= gm_.refs.garageCameraRotations.size()) return;
    camera->transform().setPosition(gm_.refs.garageCameraPositions[k]);
    camera->transform().setEulerAngles(gm_.refs.garageCameraRotations[k]);
}

// Moves the view and leaves the selection alone, so a truck can be inspected without being chosen.
void Garage::truckSelector(int step) {
    // wrapStep has no valid index to give for an empty list, and the lookups below index without a
    // check.
    if (gm_.catalogue.trucks.empty()) {
        Log::error("garage: the truck catalogue is empty");
        return;
    }
    c = wrapStep(c, step, static_cast<int>(gm_.catalogue.trucks.size()));
    initiateActiveTruckForGarage(c);
    if (Text* t = gm_.refs.truckName.get()) t->setText(gm_.catalogue.trucks[static_cast<size_t>(c)]->name());
    TruckManager* truck = gm_.catalogue.at(c);
    if (!truck) return;
    showSelectControl(*truck);
    if (GameObject* d = gm_.refs.dollarSignTruckSelector.get()) d->setActive(!gm_.wallet().owns(truck->id));
    showFigures();
}

// Each bar is measured against the best truck of the catalogue for that figure: if the best value
// is 1200, a truck with 900 fills 0.75 of the bar. The position `c` is used unchecked, so callers
// first make sure that a truck is there.
void Garage::showFigures() const {
    const float gravity = gm_.mode().gravity;
    std::array<float, 4> best{};
    for (const Prefab* truck : gm_.catalogue.trucks) {
        const std::array<float, 4> v = figuresOf(truck->asset(), gravity).values();
        for (size_t i = 0; i < best.size(); ++i) best[i] = std::max(best[i], v[i]);
    }
    const TruckFigures shown = figuresOf(gm_.catalogue.trucks[static_cast<size_t>(c)]->asset(), gravity);
    const std::array<float, 4> values = shown.values();
    const std::array<std::string, 4> texts = shown.texts();
    const SceneRefs& r = gm_.refs;
    for (size_t i = 0; i < values.size(); ++i) {
        // A figure that is zero for all trucks has no best value to divide by, and its bar stays
        // empty. A layout with fewer bars or texts than figures shows those it has.
        if (Image* bar = i < r.truckFigureBars.size() ? r.truckFigureBars[i].get() : nullptr)
            bar->fillAmount = best[i] > 0 ? values[i] / best[i] : 0;
        if (Text* text = i < r.truckFigureTexts.size() ? r.truckFigureTexts[i].get() : nullptr) text->setText(texts[i]);
    }
}

// The dialog opens when the purchase can go through. Otherwise selectTruckBTN takes over: it
// selects an owned truck, shows the notice when money is short, and buys at once where the scene
// has no dialog.
void Garage::askToBuyTruck() {
    TruckManager* truck = gm_.catalogue.at(c);
    GameObject* dialog = gm_.refs.purchaseConfirm.get();
    if (!truck || !dialog || gm_.wallet().owns(truck->id) || gm_.wallet().balance() < truck->price) {
        selectTruckBTN();
        return;
    }
    const std::string name = gm_.catalogue.trucks[static_cast<size_t>(c)]->name();
    if (Text* t = gm_.refs.purchaseConfirmText.get()) t->setText("BUY " + name + " FOR $" + floatText(truck->price) + "?");
    // With a balance of 1500 and a price of 1200 this reads 300. It can't be negative, since a
    // smaller balance has already left the function.
    if (Text* t = gm_.refs.purchaseMoneyLeftText.get())
        t->setText("MONEY LEFT: $" + floatText(gm_.wallet().balance() - truck->price));
    dialog->setActive(true);
}

void Garage::cancelPurchase() {
    if (GameObject* dialog = gm_.refs.purchaseConfirm.get()) dialog->setActive(false);
}

// Closes the dialog, then judges ownership and balance afresh instead of relying on what held when
// the dialog opened.
void Garage::selectTruckBTN() {
    cancelPurchase();
    TruckManager* truck = gm_.catalogue.at(c);
    if (truck && !gm_.wallet().owns(truck->id)) {
        if (gm_.wallet().balance() >= truck->price) {
            // If the purchase fails, the truck is not selected and the player stays in the
            // selector with the earlier choice intact.
            if (buyTruck()) {
                selectTruck();
                showSelectControl(*truck);
            }
        } else if (GameObject* notice = gm_.refs.notEnaughMoney.get()) {
            notice->setActive(true);
        }
    } else if (truck) {
        selectTruck();
    }
    gm_.updateMoneyLabel();
}

// A refusal by the wallet is reported to the player as a failed save, and the back button and
// dollar sign stay as they were. The truck is bought but not selected; that is the caller's step.
bool Garage::buyTruck() {
    TruckManager* truck = gm_.catalogue.at(c);
    if (!truck) return false;
    const bool bought = gm_.wallet().buy(truck->id, truck->price);
    gm_.updateMoneyLabel();
    if (!bought) {
        showSaveFailedNotice(gm_.scene());
        return false;
    }
    // letPLayerBuyFirstTruck hides this button, so this brings back the way out once a truck is
    // owned.
    if (GameObject* back = gm_.refs.truckSelectionBTNback.get()) back->setActive(true);
    if (GameObject* d = gm_.refs.dollarSignTruckSelector.get()) d->setActive(false);
    return true;
}

// Stores the truck's id both for this session and in the preferences, then returns to the main
// menu and its camera view.
void Garage::selectTruck() {
    TruckManager* truck = gm_.catalogue.at(c);
    if (!truck) return;
    selection().selectedTruckIndex = truck->id;
    if (GameObject* m = gm_.refs.mainMenu.get()) m->setActive(true);
    if (GameObject* m = gm_.refs.truckSelectionMenu.get()) m->setActive(false);
    enterCameraMode(0);
    gm_.engine().prefs().setInt(keys::selectedTruck, truck->id);
}

// Browsing shows trucks the player may not own; leaving must not hand one over.
void Garage::leaveTruckSelector() {
    // Goes back to the selected truck and rebuilds it on the stand. An id missing from the
    // catalogue gives a negative position, which max turns into the first truck.
    c = std::max(0, gm_.catalogue.positionOf(selection().selectedTruckIndex));
    initiateActiveTruckForGarage(c);
    if (GameObject* m = gm_.refs.mainMenu.get()) m->setActive(true);
    if (GameObject* m = gm_.refs.truckSelectionMenu.get()) m->setActive(false);
    if (GameObject* notice = gm_.refs.notEnaughMoney.get()) notice->setActive(false);
    enterCameraMode(0);
}

// With the main canvas and the back button hidden, buying a truck is the way onward; buyTruck then
// shows the button again.
void Garage::letPLayerBuyFirstTruck() {
    if (GameObject* o = gm_.refs.mainCanvas.get()) o->setActive(false);
    if (GameObject* o = gm_.refs.truckSelectionBTNback.get()) o->setActive(false);
    if (GameObject* o = gm_.refs.truckSelectionCanvas.get()) o->setActive(true);
    if (gm_.catalogue.at(c)) showFigures(); // the figures of the truck on the stand, not the layout's
    enterCameraMode(1);
}

// Gathers the ids of the catalogue's trucks and hands them to the wallet to be disowned. Positions
// for which the catalogue yields no truck are passed over.
void Garage::deleteAllSaves() {
    std::vector<int> ids;
    for (int i = 0; i < static_cast<int>(gm_.catalogue.trucks.size()); ++i)
        if (TruckManager* t = gm_.catalogue.at(i)) ids.push_back(t->id);
    gm_.wallet().disown(ids);
}

void Garage::stadiumSelector(int step) {
    selection().selectedStadiumIndex = wrapStep(selection().selectedStadiumIndex, step, static_cast<int>(gm_.refs.stadiums.size()));
    showStadiumChoice();
}

void Garage::dayTimeSelector(int step) {
    WeatherManager* w = gm_.weather();
    // The sky count sets the range. Without a WeatherManager it is 0 and wrapStep may return -1,
    // hence the lower bound tested before the name is looked up.
    const int skies = w ? static_cast<int>(w->skyboxes.size()) : 0;
    selection().selectedDayTime = wrapStep(selection().selectedDayTime, step, skies);
    // The sky has to change before the probe renders, or the truck would reflect the previous time
    // of day.
    gm_.applyWeather();
    gm_.renderReflectionProbe();
    // There are four names; a fifth sky can still be chosen, but the label then keeps its last
    // text.
    if (Text* t = gm_.refs.dayTimeText.get(); t && selection().selectedDayTime >= 0 && selection().selectedDayTime < 4)
        t->setText(dayTimeNames[selection().selectedDayTime]);
}

void Garage::toggleFog(bool f) {
    selection().foggy = f;
    gm_.applyWeather();
}

void Garage::setRain(float intensity) {
    selection().rainIntensity = intensity;
    gm_.applyWeather();
}

void Garage::setSeed(const std::string& s) {
    // Clearing the field keeps the earlier seed and leaves the random generator undisturbed.
    if (s.empty()) return;
    gm_.engine().random().seed(seedHash(s));
    // The seed is stored before the redraw, so that the stadium's picture is made with the new
    // seed in place.
    selection().seed = s;
    showStadiumChoice();
}

} // namespace cf
