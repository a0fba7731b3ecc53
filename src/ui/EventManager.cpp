/*
 * Runs the career from the garage's event buttons to the last run of an event. Choosing a button
 * sets the selected event, creating it draws its runs, and continuing starts them one by one. The
 * members are only a working copy: each new scene refills them from the preference store through
 * loadEvent, so a change to the progress counts only once saveEvent has written it.
 */
#include "ui/EventManager.h"

#include "common/Keys.h"
#include "common/RunContract.h"
#include "common/Selection.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "ui/HighscoreTable.h"

namespace cf {

void EventManager::configure(const Fields& f) {
    // Only the path is kept here; loadCatalogue opens the file from awake, when the run can tell
    // how many stadiums there are.
    catalogueFile_ = f.getString("eventPresets");
    for (GameObject* o : f.objects("eventBTNS")) eventBTNS.emplace_back(o);
    eventReminder = f.object("eventReminder");
    startBTN = f.object("startBTN");
    eventName = f.component<Text>("eventName");
    eventPrice = f.component<Text>("eventPrice");
    eventSummaryText = f.component<Text>("eventSummary");
    sidePanel = f.component<PanelAnimator>("sidePanel");
    selectedColor = f.getColor("selectedColor", selectedColor);
    selectedOutline = f.getColor("selectedOutline", selectedOutline);
    lockedCaptionColor = f.getColor("lockedCaptionColor", lockedCaptionColor);
}

void EventManager::publishOperations(OperationTable& ops) {
    ops.add("checkUnlocks", [this] { checkUnlocks(); });
    ops.add("loadEvent", [this] { loadEvent(); });
    ops.addInt("setEvent", [this](int i) { setEvent(i); });
    ops.add("createEvent", [this] { createEvent(); });
    ops.add("deleteEvent", [this] { deleteEvent(); });
    ops.add("saveEvent", [this] { saveEvent(); });
    ops.add("continueEvent", [this] { continueEvent(); });
    ops.add("quitEvent", [this] { quitEvent(); });
}

// The order matters: the catalogue must be loaded before its names are shown, and buttonColors_
// needs one entry per button before checkUnlocks writes into it by index.
void EventManager::awake() {
    loadCatalogue();
    for (const ObjectRef& button : eventBTNS) {
        const Image* image = button ? button->getComponent<Image>() : nullptr;
        // A missing button or image still gets an entry, white, so that colours and buttons keep
        // the same index.
        buttonColors_.push_back(image ? image->color : vec4(1));
    }
    showEventNames();
    if (GameObject* reminder = eventReminder.get()) reminder->setActive(eventInProgress());
    checkUnlocks();
    loadEvent();
}

// Read once the run is there: the pools are checked against the garage's stadiums.
void EventManager::loadCatalogue() {
    if (catalogueFile_.empty()) return;
    const RunContract* run = RunContract::of(scene());
    if (!run) {
        Log::error("events: the career needs the scene's GameManager on its object; no events are offered");
        return;
    }
    eventPresets = loadEventCatalogue(engine().assets(), catalogueFile_, run->stadiumCount());
}

// The buttons carry the catalogue's names, so the catalogue alone names its events.
void EventManager::showEventNames() {
    for (size_t i = 0; i < eventBTNS.size() && i < eventPresets.size(); ++i)
        if (GameObject* button = eventBTNS[i].get())
            if (Text* caption = button->getComponentInChildren<Text>(true)) caption->setText(eventPresets[i].name);
}

// The stored event index doubles as the mark of an event in progress: saveEvent writes it and
// deleteEvent removes it.
bool EventManager::eventInProgress() const { return engine().prefs().hasKey(keys::selectedEventIndex); }

// An event is open when its save entry is 1 or its index is alwaysOpenEvent. For the others the
// black also replaces the remembered colour, so highlightSelectedEvent paints a locked button
// black again instead of restoring its original look.
void EventManager::checkUnlocks() {
    for (size_t a = 0; a < eventBTNS.size(); ++a) {
        GameObject* button = eventBTNS[a].get();
        if (!button || static_cast<int>(a) == alwaysOpenEvent) continue;
        if (engine().saves().load(keys::eventUnlocked(static_cast<int>(a))) == 1) continue;
        if (Button* b = button->getComponent<Button>()) b->interactable = false;
        buttonColors_[a] = vec4(0, 0, 0, 1);
        if (Image* image = button->getComponent<Image>()) image->color = buttonColors_[a];
        if (Text* caption = button->getComponentInChildren<Text>(true)) caption->color = lockedCaptionColor;
    }
}

// With no event in progress the members stay as they are, which keeps a choice made by setEvent
// alive when continueEvent loads before creating.
void EventManager::loadEvent() {
    const PreferenceStore& prefs = engine().prefs();
    if (!eventInProgress()) return;
    eventStadiums.clear();
    eventGameModes.clear();
    nextIndex = prefs.getInt(keys::currentEventNextIndex);
    selectedEvent = prefs.getInt(keys::selectedEventIndex);
    // No count is stored: the list ends at the first missing stadium key, so the keys must run
    // from 0 without gaps, each with its game mode beside it.
    for (int k = 0; prefs.hasKey(keys::eventStadiumAt(k)); ++k) {
        eventStadiums.push_back(prefs.getInt(keys::eventStadiumAt(k)));
        eventGameModes.push_back(prefs.getInt(keys::eventGameModeAt(k)));
    }
}

// The index is taken over before it is checked; one outside the catalogue is logged by
// selectedPreset and leaves the panel's texts and start button untouched. The side panel is opened
// on the first valid choice only.
void EventManager::setEvent(int i) {
    selectedEvent = i;
    highlightSelectedEvent();
    Text* name = eventName.get();
    if (!name) return;
    const EventPreset* preset = selectedPreset();
    if (!preset) return;
    name->setText(preset->name);
    if (Text* price = eventPrice.get()) price->setText(wholeNumberText(preset->price));
    if (Text* summary = eventSummaryText.get()) summary->setText(eventSummary(*preset));
    if (GameObject* start = startBTN.get()) start->setActive(true);
    if (!panelCarrerAnimationPLayed) {
        if (PanelAnimator* panel = sidePanel.get()) panel->setShown(true);
        panelCarrerAnimationPLayed = true;
    }
}

// The chosen button in the garage's selection colours and framed; the others as they were.
void EventManager::highlightSelectedEvent() {
    for (size_t a = 0; a < eventBTNS.size(); ++a) {
        Image* image = eventBTNS[a] ? eventBTNS[a]->getComponent<Image>() : nullptr;
        if (!image) continue;
        const bool chosen = static_cast<int>(a) == selectedEvent;
        image->color = chosen ? selectedColor : buttonColors_[a];
        image->outline = chosen ? selectedOutline : vec4(0);
    }
}

void EventManager::createEvent() {
    // Old keys must go before new ones are written. If six stored runs were overwritten by four,
    // loadEvent would read on into the old fifth and sixth.
    deleteEvent();
    engine().prefs().setInt(keys::eventTruckId, selection().selectedTruckIndex);
    const EventPreset* preset = selectedPreset();
    if (preset) {
        EventRuns runs = drawEventRuns(*preset, engine().random());
        eventStadiums = std::move(runs.stadiums);
        eventGameModes = std::move(runs.gameModes);
    }
    Log::info("EVENT_CREATED");
    saveEvent();
}

// Leaves selectedEvent alone, because createEvent calls this first and then draws from that very
// selection.
void EventManager::deleteEvent() {
    PreferenceStore& prefs = engine().prefs();
    eventStadiums.clear();
    eventGameModes.clear();
    nextIndex = 0;
    // Without the marker key the stored runs and points are not touched; only the members are
    // reset.
    if (!eventInProgress()) return;
    for (const char* key : {keys::currentEventNextIndex, keys::selectedEventIndex, keys::eventTruckId})
        prefs.deleteKey(key);
    for (int k = 0; prefs.hasKey(keys::eventStadiumAt(k)); ++k) {
        prefs.deleteKey(keys::eventStadiumAt(k));
        prefs.deleteKey(keys::eventGameModeAt(k));
    }
    // Every truck the catalogue knows: ids need not run from 0 without gaps.
    if (const RunContract* run = RunContract::of(scene()))
        for (const TruckListing& truck : run->truckListings()) prefs.deleteKey(keys::eventPointsForTruck(truck.id));
}

void EventManager::saveEvent() {
    PreferenceStore& prefs = engine().prefs();
    prefs.setInt(keys::currentEventNextIndex, nextIndex);
    prefs.setInt(keys::selectedEventIndex, selectedEvent);
    for (size_t k = 0; k < eventStadiums.size(); ++k) {
        prefs.setInt(keys::eventStadiumAt(static_cast<int>(k)), eventStadiums[k]);
        prefs.setInt(keys::eventGameModeAt(static_cast<int>(k)), eventGameModes[k]);
    }
}

// For an event of four runs, nextIndex goes from 0 to 1 and entry 0 is played; once it has reached
// 4, the next call clears the event and returns to the garage. An event that could not be drawn
// has no runs and takes that same way out at once.
void EventManager::continueEvent() {
    PreferenceStore& prefs = engine().prefs();
    loadEvent();
    if (eventStadiums.empty()) createEvent();
    // Read after createEvent, which stores the truck. Later runs get the event's truck back even
    // if another was selected in between.
    selection().selectedTruckIndex = prefs.getInt(keys::eventTruckId);
    prefs.setInt(keys::selectedTruck, selection().selectedTruckIndex);
    if (nextIndex >= static_cast<int>(eventStadiums.size())) {
        deleteEvent();
        playScene(RunContract::garageScene);
        return;
    }
    ++nextIndex;
    // Saved before the scene changes, since the next scene's manager knows the progress only from
    // the store.
    saveEvent();
    selection().isInEvent = true;
    selection().gameMode = eventGameModes[static_cast<size_t>(nextIndex - 1)];
    selection().selectedStadiumIndex = eventStadiums[static_cast<size_t>(nextIndex - 1)];
    playScene(RunContract::gameplayScene);
}

// Leaving the third run takes nextIndex from 3 back to 2, so continueEvent plays entry 2 again.
// HighscoreTable sets canTQuitAndReset as it adds the round's points to the overall table; from
// then on quitting rewinds nothing.
void EventManager::quitEvent() {
    if (canTQuitAndReset || quitRewound_ || !selection().isInEvent) return;
    --nextIndex;
    quitRewound_ = true;
    saveEvent();
}

void EventManager::playScene(int buildIndex) const {
    if (RunContract* run = RunContract::of(scene())) run->playScene(buildIndex);
    else Log::error("events: this scene has no game manager; scene " + std::to_string(buildIndex) + " is not loaded");
}

// Returns null, with an error logged, when the index lies outside the catalogue, as it does for
// every index when no catalogue was loaded; callers have to check.
const EventPreset* EventManager::selectedPreset() const {
    if (selectedEvent >= 0 && selectedEvent < static_cast<int>(eventPresets.size()))
        return &eventPresets[static_cast<size_t>(selectedEvent)];
    Log::error("events: no event at index " + std::to_string(selectedEvent));
    return nullptr;
}

} // namespace cf
