/*
 * Builds the results screen after a run: it ranks the player among drawn opponents, lays out one
 * row per entry and pays the reward. All steps share the results object, so their order counts:
 * opponents are drawn before the table is created, and the reward reads the position the last
 * ranking left. In a career event nexTable then swaps the run's table for the round's points and
 * after that for the overall standing, paying the prize in between on the last run. The doubled
 * reward comes back through showDoubledReward.
 */
#include "ui/HighscoreTable.h"

#include "common/Keys.h"
#include "common/ModeSettings.h"
#include "common/RunContract.h"
#include "common/Selection.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "ui/AdGlue.h"
#include "ui/EventManager.h"
#include "ui/SceneEdits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace cf {
namespace {

constexpr vec4 playerRowColor{1, 0.47f, 0.47f, 1};
constexpr vec4 newRecordColor{1, 0.92156863f, 0.015686275f, 1}; // (255, 235, 4)

// Rect offsets as layout editors know them: offsetMin is the bottom-left corner from the
// bottom-left anchor, offsetMax the top-right corner from the top-right anchor.
vec2 offsetMax(const RectLayout& r) { return r.anchoredPosition + r.sizeDelta * (vec2(1) - r.pivot); }

// Moves the bottom-left corner and keeps the top-right one.
void setOffsetMin(RectLayout& r, vec2 offsetMin) {
    // Growing the size alone would move both corners about the pivot, so the position takes up the
    // rest. With a vertical pivot of 0.5, lowering the bottom by 132 adds 132 to the height and
    // moves the position down 66, and the top stays put.
    const vec2 shift = offsetMin - (r.anchoredPosition - r.sizeDelta * r.pivot);
    r.sizeDelta -= shift;
    r.anchoredPosition += shift * (vec2(1) - r.pivot);
}

// A row without the named child or without a Text on it is passed over, and a null colour keeps
// the template's own.
void setRowText(const GameObject& row, const char* child, const std::string& text, const vec4* color) {
    GameObject* o = row.find(child);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    if (!t) return;
    t->setText(text);
    if (color) t->color = *color;
}

const EventPreset* selectedPreset(const EventManager& events) {
    const int i = events.selectedEvent;
    if (i >= 0 && i < static_cast<int>(events.eventPresets.size())) return &events.eventPresets[static_cast<size_t>(i)];
    Log::error("results: no event preset at index " + std::to_string(i) + "; no prize");
    return nullptr;
}

} // namespace

// Rounds halves away from zero before printing: 2.5 gives "3", where "%.0f" alone would usually
// give "2". The largest float has 39 digits, so the buffer holds any value.
std::string wholeNumberText(float value) {
    char buffer[64];
    // + 0.0 turns a rounded -0 into 0.
    std::snprintf(buffer, sizeof buffer, "%.0f", std::round(static_cast<double>(value)) + 0.0);
    return buffer;
}

// Cuts off instead of rounding, so no field can reach 60 seconds or 100 hundredths: 83.456 becomes
// "01:23:45" and 59.999 becomes "00:59:99".
std::string raceTimeText(float seconds) {
    // Float arithmetic throughout, as the clock keeps its time.
    const double minutes = std::trunc(seconds / 60.0f) + 0.0;
    const double wholeSeconds = std::trunc(std::fmod(seconds, 60.0f)) + 0.0;
    const double hundredths = std::trunc(std::fmod(seconds * 100.0f, 100.0f)) + 0.0;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%02.0f:%02.0f:%02.0f", minutes, wholeSeconds, hundredths);
    return buffer;
}

void HighscoreTable::configure(const Fields& f) {
    contentRect = f.component<RectLayout>("contentRect");
    entryContainer = f.object("entryContainer");
    entryTemplate = f.object("entryTemplate");
    events = f.component<EventManager>("gameManager");
    hcMeters = f.component<Text>("hcMeters");
    restartBTN = f.object("restartBTN");
    rewardText = f.object("rewardText");
    doubleRewardBTN = f.object("doubleRewardBTN");
    adScript = f.component<LoadRewarded>("adScript");
    title = f.component<Text>("title");
    recordText = f.component<Text>("recordText");
    tableHeader = f.object("tableHeader");
    modeText = f.component<Text>("modeText");
    results.scoreType = f.getInt("scoreType", results.scoreType);
    results.orderType = f.getInt("orderType", results.orderType);
    results.bestTime = f.getFloat("bestTime", results.bestTime);
    playerRowBackground = f.getColor("playerRowBackground", playerRowBackground);
    rowsAbovePlayer = f.getInt("rowsAbovePlayer", rowsAbovePlayer);
}

void HighscoreTable::publishOperations(OperationTable& ops) {
    ops.add("createOpponentTimes", [this] { createOpponentTimes(); });
    ops.add("CreateTable", [this] { CreateTable(); });
    ops.add("rewardPlayer", [this] { rewardPlayer(); });
    ops.add("nexTable", [this] { nexTable(); });
    ops.add("doubleReward", [this] { doubleReward(); });
    ops.add("createPoints", [this] { createPoints(); });
    ops.add("addNewPoints", [this] { addNewPoints(); });
    ops.add("checkForRecord", [this] { checkForRecord(); });
}

// Logs when there is no run and returns null, so callers only need to stop or fall back.
RunContract* HighscoreTable::run() const {
    RunContract* r = RunContract::of(scene());
    if (!r) Log::error("results: this scene has no run");
    return r;
}

void HighscoreTable::createOpponentTimes() {
    RunContract* r = run();
    if (!r) return;
    results.drawOpponents(r->truckListings(), selection().selectedTruckIndex, r->mode().opponentScores,
                          r->smashBlocksInRun(), engine().random());
}

// Can be called again for each new table: the old rows are removed first and the list is emptied
// before new ones are made, because a row takes its place and number from the list's size.
void HighscoreTable::CreateTable() {
    for (const ObjectRef& row : highscoreEntryTransformList)
        if (GameObject* o = row.get()) {
            o->setActive(false); // removal waits for the frame's end; the frame is drawn before
            scene().destroy(o);
        }
    // The template is hidden so that it does not show as a row itself; each copy is switched on
    // separately.
    if (GameObject* t = entryTemplate.get()) t->setActive(false);

    // A points table already has the player among its entries, so nothing is measured for it.
    // Otherwise playerEntry also updates the distance label, which showColumnsOrMode looks at
    // further down.
    const std::optional<HighscoreEntry> player = results.shouldBePointsTable ? std::nullopt : playerEntry();
    results.rank(player ? &*player : nullptr, playerTruckName());

    highscoreEntryTransformList.clear();
    GameObject* container = entryContainer.get();
    if (!container && !results.highscoreEntryList.empty())
        Log::error("results: no entryContainer set; the table has no rows");
    if (container)
        for (const HighscoreEntry& entry : results.highscoreEntryList)
            CreateHighscoreEntryTransform(entry, container->transform(), highscoreEntryTransformList);
    showColumnsOrMode();
    scrollToPlayer();
}

// Runs after the rows exist. With rows the column header shows; without them the mode's name takes
// its place, unless the distance label is already up or there is no run to name.
void HighscoreTable::showColumnsOrMode() {
    const bool empty = highscoreEntryTransformList.empty();
    if (GameObject* header = tableHeader.get()) header->setActive(!empty);
    Text* label = modeText.get();
    if (!label) return;
    const bool showsDistance = hcMeters && hcMeters->gameObject().activeSelf();
    const RunContract* r = run();
    label->gameObject().setActive(empty && !showsDistance && r);
    if (!r) return;
    std::string name = r->mode().name;
    // toupper is undefined for negative values, which a plain char may hold, hence the detour
    // through unsigned char.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    label->setText(name);
}

void HighscoreTable::scrollToPlayer() {
    RectLayout* content = contentRect.get();
    Transform* viewport = content ? content->transform().parent() : nullptr;
    auto* view = viewport ? viewport->gameObject().getComponent<ScrollContent>() : nullptr;
    if (!view) return;
    // Rows sit 125 units apart and the view shows five whole: scrolling stops where the last
    // five are in view, so the top row shows whole (the content itself grows 132 units a row
    // past the fifth, which would leave the top row cut and a gap under the last).
    const int rows = static_cast<int>(highscoreEntryTransformList.size());
    // Ten rows can scroll by 625 units, while five or fewer give 0 and stay put.
    const float range = 125.0f * static_cast<float>(std::max(0, rows - 5));
    const int above = std::max(0, results.playerPosition - 1 - rowsAbovePlayer);
    // With rowsAbovePlayer at 2, position 4 scrolls one row, 125 units. In a table of ten,
    // position 9 would ask for 750 and is held at 625. Position 0 means the player is not ranked,
    // and the view stays at the top.
    view->scroll = results.playerPosition > 0 ? std::clamp(125.0f * static_cast<float>(above), 0.0f, range) : 0.0f;
}

// Gives an entry only for modes that rank the player. A distance mode shows its metres and checks
// the record instead, and a mode without a score shows nothing; both return empty, as does a scene
// without a run.
std::optional<HighscoreEntry> HighscoreTable::playerEntry() {
    RunContract* r = run();
    if (!r) return std::nullopt;
    const ResultScore kind = r->mode().playerScore;
    if (kind == ResultScore::None) return std::nullopt;
    results.playerScore = r->playerResult(kind);
    if (kind == ResultScore::Distance) {
        // The raw z: the live label during the run shows z - 10.
        if (Text* meters = hcMeters.get()) {
            meters->setText(wholeNumberText(results.playerScore) + "m");
            meters->gameObject().setActive(true);
        }
        checkForRecord();
        return std::nullopt;
    }
    return HighscoreEntry{results.playerScore, playerTruckName()};
}

void HighscoreTable::CreateHighscoreEntryTransform(const HighscoreEntry& highscoreEntry, Transform& container,
                                                   std::vector<ObjectRef>& transformList) {
    GameObject* source = entryTemplate.get();
    if (!source) {
        Log::error("results: no entryTemplate set; the row of '" + highscoreEntry.name + "' is left out");
        return;
    }
    const int k = static_cast<int>(transformList.size());
    GameObject& row = scene().instantiate(*source, &container);
    // Rows sit 125 units apart; -62.70001 is the layout's own value, kept to the last digit.
    if (auto* layout = row.getComponent<RectLayout>()) layout->anchoredPosition = vec2(0, -125.0f * static_cast<float>(k) - 62.70001f);
    row.setActive(true);
    // The first five rows fit the content as it is. The sixth, k = 5, puts the bottom edge at 528
    // - 660 = -132 and the seventh at -264; the value comes from k alone, so it does not add up
    // over rebuilt tables.
    if (k > 4)
        if (RectLayout* content = contentRect.get())
            setOffsetMin(*content, vec2(offsetMax(*content).x, 528.0f - 132.0f * static_cast<float>(k)));

    const std::string player = playerTruckName();
    // The player's row is found by truck name. Without a run that name is empty, and the check
    // keeps nameless entries from being marked.
    const bool isPlayer = !player.empty() && highscoreEntry.name == player;
    const vec4* color = isPlayer ? &playerRowColor : nullptr;
    setRowText(row, "posText", std::to_string(k + 1), color);
    // A scoreType of 1 prints whole numbers; any other value is read as seconds and printed as a
    // race time.
    setRowText(row, "scoreText",
               results.scoreType == 1 ? wholeNumberText(highscoreEntry.score) : raceTimeText(highscoreEntry.score), color);
    setRowText(row, "nameText", highscoreEntry.name, color);
    if (auto* background = row.getComponent<Image>(); background && isPlayer) background->color = playerRowBackground;
    transformList.emplace_back(&row);
}

// The record must be beaten, not equalled: reaching 850 again shows "RECORD: 850m". A new one is
// stored even when the scene has no label for it.
void HighscoreTable::checkForRecord() {
    Text* label = recordText.get();
    if (label) label->gameObject().setActive(true);
    PreferenceStore& prefs = engine().prefs();
    const float record = prefs.getFloat(keys::hillClimbRecord);
    if (results.playerScore > record) {
        prefs.setFloat(keys::hillClimbRecord, results.playerScore);
        if (label) {
            label->setText("NEW RECORD!!!");
            label->color = newRecordColor;
        }
    } else if (label) {
        label->setText("RECORD: " + wholeNumberText(record) + "m");
    }
}

// Works out the reward, pays it through the run and then shows it. It reads playerPosition, so a
// table has to be ranked first.
void HighscoreTable::rewardPlayer() {
    GameObject* rewardObject = rewardText.get();
    if (rewardObject) rewardObject->setActive(true);
    cashReward = 0;
    RunContract* r = run();
    const Reward kind = r ? r->mode().reward : Reward::Rank;
    const EventPreset* preset = nullptr;
    // Stays -1 unless the player comes first in the last run of an event, the one case that opens
    // another event.
    int unlocks = -1;
    if (selection().isInEvent) {
        if (EventManager* e = events.get()) preset = selectedPreset(*e);
        else Log::error("results: no EventManager beside the game manager; no prize");
        if (preset && results.playerPosition == 1 && isLastEventRun()) unlocks = preset->unlocksEventAtIndex;
    }
    // An event without its preset pays nothing but what was picked up.
    const bool noPrize = selection().isInEvent && !preset && kind != Reward::CollectedCredits;
    cashReward = noPrize ? 0 : results.cashReward(kind, preset);

    const bool paid = r && r->payReward(cashReward, unlocks);
    if (!r) Log::error("results: the reward of " + wholeNumberText(cashReward) + " is not paid");
    setRewardText(cashReward);
    // Doubling is offered only for a paid, positive reward outside events.
    show(doubleRewardBTN, paid && !selection().isInEvent && cashReward > 0);
}

void HighscoreTable::setRewardText(float amount) const {
    GameObject* rewardObject = rewardText.get();
    if (Text* t = rewardObject ? rewardObject->getComponentInChildren<Text>(true) : nullptr) {
        std::string label = "+"; // appended, not "+" + text: GCC 12 misreads that at -O3
        t->setText(label += wholeNumberText(amount));
    }
}

// Each call moves one table on. With the counter at 2 it shows the points of this round, at 1 the
// overall standing; at any other count it only rebuilds the table as points.
void HighscoreTable::nexTable() {
    const int c = tableCounter--;
    if (c == 2) {
        results.shouldBePointsTable = true;
        createPoints();
        setTitle("ROUND RESULTS");
    } else if (c == 1) {
        if (GameObject* restart = restartBTN.get()) restart->setActive(false);
        // From here on EventManager's quitEvent no longer rewinds the run, whose points are about
        // to be added.
        if (EventManager* e = events.get()) e->canTQuitAndReset = true;
        results.shouldBePointsTable = true;
        addNewPoints();
        // Before the overall table is built: the prize goes by the rank of the round table.
        if (isLastEventRun()) rewardPlayer();
        setTitle("OVERALL RESULTS");
    }
    // Points are whole numbers; left at a race's setting, the rows would print them as times.
    results.scoreType = 1;
    results.orderType = 1;
    CreateTable();
}

void HighscoreTable::createPoints() { results.createPoints(playerTruckName(), selection().selectedTruckIndex); }

void HighscoreTable::addNewPoints() {
    const RunContract* r = run();
    results.addNewPoints(engine().prefs(), r ? r->truckListings() : std::vector<TruckListing>{});
}

void HighscoreTable::doubleReward() {
    const GameObject* offer = doubleRewardBTN.get();
    // The button's visibility is the state: rewardPlayer shows it when there is something to
    // double and showDoubledReward hides it, so the same reward is not doubled again afterwards.
    if (!offer || !offer->activeSelf()) return Log::info("results: no reward to double");
    // The cast gives null both when there is no run and when the run's object does not take
    // rewards, so one check covers both.
    auto* receiver = dynamic_cast<RewardReceiver*>(RunContract::of(scene()));
    LoadRewarded* ads = adScript.get();
    if (!receiver || !ads) return Log::error("results: no game manager or sponsor breaks; the reward is not doubled");
    // Set before the break is loaded and shown, so the receiver already knows what the break pays
    // for when it ends.
    receiver->setAdType(adReward::doubled);
    ads->LoadAd();
    ads->ShowAd();
}

void HighscoreTable::showDoubledReward(float total) {
    show(doubleRewardBTN, false);
    setRewardText(total);
}

// Despite its name, selectedTruckIndex is compared with the listing's id, not its place in the
// list. An unknown id or a scene without a run gives an empty name.
std::string HighscoreTable::playerTruckName() const {
    const RunContract* r = RunContract::of(scene());
    if (!r) return {};
    for (const TruckListing& t : r->truckListings())
        if (t.id == selection().selectedTruckIndex) return t.name;
    return {};
}

// nextIndex already counts the run being driven, so in the fourth of four runs both sides are 4.
// With no event both are 0 and the answer is true as well, so rewardPlayer asks only after
// checking isInEvent.
bool HighscoreTable::isLastEventRun() const {
    const EventManager* e = events.get();
    return e && e->nextIndex == static_cast<int>(e->eventStadiums.size());
}

void HighscoreTable::setTitle(const std::string& text) const {
    if (Text* t = title.get()) t->setText(text);
}

} // namespace cf
