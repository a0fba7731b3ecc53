/*
 * Pays out the reward chosen for an ad and decides when the in-run offers appear. setAdType stores
 * the choice and rewardAd later acts on it: cash goes through the wallet, while clock seconds and
 * fuel change the current run directly. update works out both offers from the run's state, and the
 * taken flags set by rewardAd keep an offer hidden. payOneTimeReward is a separate path that goes
 * by a stored key, not the chosen type.
 */
#include "flow/AdRewards.h"

#include "common/TextFormat.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"
#include "flow/GameManager.h"
#include "flow/SaveNotice.h"
#include "truck/MonsterTruckController.h"
#include "ui/AdGlue.h"
#include "ui/HighscoreTable.h"
#include "ui/SceneEdits.h"

namespace cf {
namespace {

// Null when there is no active truck or it has no controller, so callers test the result before
// touching fuel.
MonsterTruckController* playerTruck(const GameManager& gm) {
    GameObject* t = gm.activeTruck.get();
    return t ? t->getComponent<MonsterTruckController>() : nullptr;
}

} // namespace

void AdRewards::configure(const Fields& f) {
    adScript = f.component<LoadRewarded>("adScript");
    rewardAdPanel = f.object("rewardAdPanel");
    rewardAdText = f.component<Text>("rewardAdText");
    extraTimeOffer = f.object("extraTimeOffer");
    refuelOffer = f.object("refuelOffer");
    extraTimeOfferBelowSeconds = f.getFloat("extraTimeOfferBelowSeconds", extraTimeOfferBelowSeconds);
    refuelOfferBelowFuel = f.getFloat("refuelOfferBelowFuel", refuelOfferBelowFuel);
}

void AdRewards::setAdType(int i) {
    // The choice is locked while an ad is showing, so a later request can't change what that ad
    // pays.
    if (const LoadRewarded* ads = adScript.get(); ads && ads->showing())
        return Log::info("ads: a break is showing; its reward stays " + std::to_string(adRewardType));
    adRewardType = i;
}

void AdRewards::rewardAd() {
    switch (adRewardType) {
    case adReward::money: payMoney(); break;
    case adReward::extraTime:
        gm_.run.addClockSeconds(extraSeconds);
        extraTimeTaken_ = true;
        break;
    case adReward::refuel:
        if (auto* truck = playerTruck(gm_)) truck->fuelAmount = fullTank;
        refuelTaken_ = true;
        break;
    case adReward::doubled: doubleTheResultsReward(); break;
    default: Log::warning("ads: no reward of type " + std::to_string(adRewardType)); break;
    }
    gm_.updateMoneyLabel();
}

void AdRewards::payMoney() {
    const int amount = gm_.engine().random().randomInt(moneyMin, moneyEnd);
    // Stops before the panel opens, so no amount is announced that failed to save. pay has already
    // shown the notice.
    if (!pay(static_cast<float>(amount))) return;
    show(rewardAdPanel, true);
    std::string text = "+"; // appended, not "+" + text: GCC 12 misreads that at -O3
    setText(rewardAdText, text += std::to_string(amount));
}

void AdRewards::doubleTheResultsReward() {
    HighscoreTable* table = gm_.refs.tableScript.get();
    GameObject* button = table ? table->doubleRewardBTN.get() : nullptr;
    // The control shows only while its reward may be doubled, and hides once it was.
    if (!button || !button->activeSelf()) return Log::info("ads: no results reward to double");
    normalReward = table->cashReward;
    // The amount is tested first, so a zero or negative reward never reaches the wallet. Only the
    // normal amount is credited although the table shows twice that: for 300, the wallet gets 300
    // and the table shows 600.
    if (normalReward <= 0 || !pay(normalReward)) return;
    table->showDoubledReward(2 * normalReward);
}

bool AdRewards::pay(float amount) {
    const bool saved = gm_.wallet().credit(amount);
    if (!saved) showSaveFailedNotice(gm_.scene());
    return saved;
}

bool AdRewards::payOneTimeReward(float amount, const std::string& doneKey) {
    // False means either paid before or not saved; only the second case shows the notice.
    if (gm_.engine().prefs().getInt(doneKey) == 1) {
        Log::info("links: the reward of " + doneKey + " was paid before");
        return false;
    }
    const bool saved = gm_.wallet().rewardOnce(amount, doneKey);
    gm_.updateMoneyLabel();
    if (!saved) showSaveFailedNotice(gm_.scene());
    return saved;
}

void AdRewards::update() {
    const RunController& run = gm_.run;
    const bool running = run.started && !run.ended;
    const ModeSettings& m = gm_.mode();
    // The offer needs a mode whose clock both counts down and ends the run. Time exactly at the
    // limit already brings it up.
    show(extraTimeOffer, running && !extraTimeTaken_ && m.clockCountsDown && m.endsOnClock &&
                             run.timerTime <= extraTimeOfferBelowSeconds);
    const auto* truck = playerTruck(gm_);
    // The truck is tested before its fuel is read. Unlike the clock, fuel exactly at the limit
    // does not bring up the offer.
    show(refuelOffer, running && !refuelTaken_ && m.considerFuel && truck && truck->fuelAmount < refuelOfferBelowFuel);
}

} // namespace cf
