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
#include "engine/ui/Widgets.h"
#include "ui/EventManager.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

namespace cf {
namespace {

constexpr vec4 playerRowColor{1, 0.47f, 0.47f, 1};
constexpr vec4 newRecordColor{1, 0.92156863f, 0.015686275f, 1}; // (255, 235, 4)

// The table's exchange sort: for each slot i, every later entry j with `before(j, i)` swaps
// into it. Two equal scores never swap with each other, but the sort is not stable: an entry
// can pass one it tied with while a third moves through. Ranks depend on exactly this order.
template <class Before, class Swap> void exchangeSort(size_t n, Before before, Swap swap) {
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (before(j, i)) swap(i, j);
}

bool sortsBefore(float a, float b, bool ascending) { return ascending ? a < b : a > b; }

// Rect offsets as layout editors know them: offsetMin is the bottom-left corner from the
// bottom-left anchor, offsetMax the top-right corner from the top-right anchor.
vec2 offsetMax(const RectLayout& r) { return r.anchoredPosition + r.sizeDelta * (vec2(1) - r.pivot); }

// Moves the bottom-left corner and keeps the top-right one.
void setOffsetMin(RectLayout& r, vec2 offsetMin) {
    const vec2 shift = offsetMin - (r.anchoredPosition - r.sizeDelta * r.pivot);
    r.sizeDelta -= shift;
    r.anchoredPosition += shift * (vec2(1) - r.pivot);
}

void setRowText(const GameObject& row, const char* child, const std::string& text, const vec4* color) {
    GameObject* o = row.find(child);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    if (!t) return;
    t->setText(text);
    if (color) t->color = *color;
}

// Cash by rank outside events; race pays a tenth of the other modes.
float rankReward(int position, bool race) {
    constexpr float raceTop[] = {1000, 500, 100}, otherTop[] = {10000, 5000, 1000};
    if (position >= 1 && position <= 3) return (race ? raceTop : otherTop)[position - 1];
    return race ? 50 : 500;
}

float eventPrize(int position, float price) {
    switch (position) {
    case 1: return price;
    case 2: return price * 0.5f;
    case 3: return price / 6;
    default: return price / 10;
    }
}

const EventPreset* selectedPreset(const EventManager& events) {
    const int i = events.selectedEvent;
    if (i >= 0 && i < static_cast<int>(events.eventPresets.size())) return &events.eventPresets[static_cast<size_t>(i)];
    Log::error("results: no event preset at index " + std::to_string(i) + "; no prize");
    return nullptr;
}

} // namespace

std::string wholeNumberText(float value) {
    char buffer[64];
    // + 0.0 turns a rounded -0 into 0.
    std::snprintf(buffer, sizeof buffer, "%.0f", std::round(static_cast<double>(value)) + 0.0);
    return buffer;
}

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
    title = f.component<Text>("title");
    recordText = f.component<Text>("recordText");
    scoreType = f.getInt("scoreType", scoreType);
    orderType = f.getInt("orderType", orderType);
    bestTime = f.getFloat("bestTime", bestTime);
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

RunContract* HighscoreTable::run() const {
    RunContract* r = RunContract::of(scene());
    if (!r) Log::error("results: this scene has no run");
    return r;
}

void HighscoreTable::createOpponentTimes() {
    RunContract* r = run();
    if (!r) return;
    const OpponentScores kind = r->mode().opponentScores;
    if (kind == OpponentScores::None) return;
    Random& random = engine().random();
    const std::vector<TruckListing> trucks = r->truckListings();
    // A truck's place in the catalogue spreads the race times.
    for (size_t i = 0; i < trucks.size(); ++i) {
        const TruckListing& truck = trucks[i];
        if (truck.id == selection().selectedTruckIndex) continue;
        float score = 0;
        if (kind == OpponentScores::TrickPoints) score = static_cast<float>(random.randomInt(500, 1200));
        else if (kind == OpponentScores::RaceTimes) score = random.randomFloat(bestTime, bestTime + static_cast<float>(i) + 1);
        else score = static_cast<float>(random.randomInt(0, r->smashBlocksInRun()));
        opponentScores.push_back(score);
        opponentNames.push_back(truck.name);
        opponentIDs.push_back(truck.id);
    }
}

void HighscoreTable::CreateTable() {
    for (const ObjectRef& row : highscoreEntryTransformList)
        if (GameObject* o = row.get()) {
            o->setActive(false); // removal waits for the frame's end; the frame is drawn before
            scene().destroy(o);
        }
    if (GameObject* t = entryTemplate.get()) t->setActive(false);

    highscoreEntryList.clear();
    const auto& scores = shouldBePointsTable ? overallScores : opponentScores;
    const auto& names = shouldBePointsTable ? overallNames : opponentNames;
    for (size_t i = 0; i < scores.size(); ++i) highscoreEntryList.push_back({scores[i], i < names.size() ? names[i] : ""});
    if (!shouldBePointsTable) addPlayerEntry();

    const bool ascending = orderType == 0;
    exchangeSort(
        highscoreEntryList.size(),
        [&](size_t j, size_t i) { return sortsBefore(highscoreEntryList[j].score, highscoreEntryList[i].score, ascending); },
        [&](size_t i, size_t j) { std::swap(highscoreEntryList[i], highscoreEntryList[j]); });

    highscoreEntryTransformList.clear();
    GameObject* container = entryContainer.get();
    if (!container) {
        if (!highscoreEntryList.empty()) Log::error("results: no entryContainer set; the table has no rows");
        return;
    }
    for (const HighscoreEntry& entry : highscoreEntryList)
        CreateHighscoreEntryTransform(entry, container->transform(), highscoreEntryTransformList);
}

// The player's result joins the run table; hill climb shows a distance and its record
// instead, and demolition derby and city show no player row.
void HighscoreTable::addPlayerEntry() {
    RunContract* r = run();
    if (!r) return;
    const ResultScore kind = r->mode().playerScore;
    if (kind == ResultScore::None) return;
    playerScore = r->playerResult(kind);
    if (kind == ResultScore::Distance) {
        // The raw z: the live label during the run shows z - 10.
        if (Text* meters = hcMeters.get()) {
            meters->setText(wholeNumberText(playerScore) + "m");
            meters->gameObject().setActive(true);
        }
        checkForRecord();
        return;
    }
    highscoreEntryList.push_back({playerScore, playerTruckName()});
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
    if (k > 4)
        if (RectLayout* content = contentRect.get())
            setOffsetMin(*content, vec2(offsetMax(*content).x, 528.0f - 132.0f * static_cast<float>(k)));

    const std::string player = playerTruckName();
    const bool isPlayer = !player.empty() && highscoreEntry.name == player;
    const vec4* color = isPlayer ? &playerRowColor : nullptr;
    setRowText(row, "posText", std::to_string(k + 1), color);
    setRowText(row, "scoreText",
               scoreType == 1 ? wholeNumberText(highscoreEntry.score) : raceTimeText(highscoreEntry.score), color);
    setRowText(row, "nameText", highscoreEntry.name, color);
    if (isPlayer) playerPosition = k + 1;
    transformList.emplace_back(&row);
}

void HighscoreTable::checkForRecord() {
    Text* label = recordText.get();
    if (label) label->gameObject().setActive(true);
    PreferenceStore& prefs = engine().prefs();
    const float record = prefs.getFloat(keys::hillClimbRecord);
    if (playerScore > record) {
        prefs.setFloat(keys::hillClimbRecord, playerScore);
        if (label) {
            label->setText("NEW RECORD!!!");
            label->color = newRecordColor;
        }
    } else if (label) {
        label->setText("RECORD: " + wholeNumberText(record) + "m");
    }
}

void HighscoreTable::rewardPlayer() {
    GameObject* rewardObject = rewardText.get();
    if (rewardObject) rewardObject->setActive(true);
    cashReward = 0;
    const int p = playerPosition;
    RunContract* r = run();
    const Reward kind = r ? r->mode().reward : Reward::Rank;
    float amount = 0;
    int unlocks = -1;
    if (!selection().isInEvent) {
        amount = rankReward(p, kind == Reward::RaceRank);
    } else if (EventManager* e = eventManager()) {
        if (const EventPreset* preset = selectedPreset(*e)) {
            amount = eventPrize(p, preset->price);
            if (p == 1 && isLastEventRun()) unlocks = preset->unlocksEventAtIndex;
        }
    } else {
        Log::error("results: no EventManager beside the game manager; no prize");
    }
    if (kind == Reward::CollectedCredits) amount = collectedCredits;
    // Halves to the even neighbour: the default floating-point rounding, which nothing changes.
    cashReward = std::nearbyint(amount);

    if (!r) Log::error("results: the reward of " + wholeNumberText(cashReward) + " is not paid");
    else r->payReward(cashReward, unlocks);
    if (Text* t = rewardObject ? rewardObject->getComponentInChildren<Text>(true) : nullptr) {
        std::string label = "+"; // appended, not "+" + text: GCC 12 misreads that at -O3
        t->setText(label += wholeNumberText(cashReward));
    }
}

void HighscoreTable::nexTable() {
    const int c = tableCounter--;
    if (c == 2) {
        shouldBePointsTable = true;
        createPoints();
        setTitle("ROUND RESULTS");
    } else if (c == 1) {
        if (GameObject* restart = restartBTN.get()) restart->setActive(false);
        if (EventManager* events = eventManager()) events->canTQuitAndReset = true;
        shouldBePointsTable = true;
        addNewPoints();
        // Before the overall table is built: the prize goes by the rank of the round table.
        if (isLastEventRun()) rewardPlayer();
        setTitle("OVERALL RESULTS");
    }
    scoreType = 1;
    orderType = 1;
    CreateTable();
}

void HighscoreTable::createPoints() {
    opponentScores.push_back(playerScore);
    opponentNames.push_back(playerTruckName());
    opponentIDs.push_back(selection().selectedTruckIndex);
    const size_t n = opponentScores.size();
    if (opponentNames.size() != n || opponentIDs.size() != n) {
        Log::error("results: opponent scores, names and ids differ in length; the points table evens them out");
        opponentNames.resize(n);
        opponentIDs.resize(n, -1);
    }
    // Worst first, by the run's own order.
    const bool ascending = orderType == 1;
    exchangeSort(
        n, [&](size_t j, size_t i) { return sortsBefore(opponentScores[j], opponentScores[i], ascending); },
        [&](size_t i, size_t j) {
            std::swap(opponentScores[i], opponentScores[j]);
            std::swap(opponentNames[i], opponentNames[j]);
            std::swap(opponentIDs[i], opponentIDs[j]);
        });
    for (size_t i = 0; i < n; ++i) opponentScores[i] = 5.0f * static_cast<float>(i + 1);
    overallScores = opponentScores;
    overallNames = opponentNames;
    overallIDs = opponentIDs;
}

void HighscoreTable::addNewPoints() {
    PreferenceStore& prefs = engine().prefs();
    const RunContract* r = run();
    const std::vector<TruckListing> trucks = r ? r->truckListings() : std::vector<TruckListing>{};
    for (size_t i = 0; i < overallIDs.size() && i < overallScores.size(); ++i) {
        const int id = overallIDs[i];
        const std::string key = keys::eventPointsForTruck(id);
        const float total = prefs.getFloat(key) + overallScores[i];
        prefs.setFloat(key, total);
        overallScores[i] = total;
        for (const TruckListing& t : trucks)
            if (t.id == id && i < overallNames.size()) {
                overallNames[i] = t.name;
                break;
            }
    }
}

// Paying the reward a second time needs the rewarded-advertisement service, which this build
// does not have yet; until it arrives the control only leaves a log line.
void HighscoreTable::doubleReward() { Log::info("results: no advertisement service; the reward is not doubled"); }

std::string HighscoreTable::playerTruckName() const {
    const RunContract* r = RunContract::of(scene());
    if (!r) return {};
    for (const TruckListing& t : r->truckListings())
        if (t.id == selection().selectedTruckIndex) return t.name;
    return {};
}

bool HighscoreTable::isLastEventRun() const {
    const EventManager* events = eventManager();
    return events && events->nextIndex == static_cast<int>(events->eventStadiums.size());
}

void HighscoreTable::setTitle(const std::string& text) const {
    if (Text* t = title.get()) t->setText(text);
}

} // namespace cf
