/*
 * Connects a scene's components to a rewarded-advertisement service found through an object
 * reference. Setup runs when the initialiser awakes, while loading and showing are published as
 * the operations "LoadAd" and "ShowAd". Each request passes the component itself as the listener,
 * so the outcome comes back through its notification methods, which keep the loaded and showing
 * flags. Only a show of the component's own unit that ends as Completed reaches the game manager's
 * RewardReceiver.
 */
#include "ui/AdGlue.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"

namespace cf {

// An empty reference and an object without the service both give null and the same log line, so
// callers need only skip their request.
RewardedAdService* adServiceOn(const ObjectRef& object, const char* who) {
    GameObject* o = object.get();
    auto* s = o ? o->getComponent<RewardedAdService>() : nullptr;
    if (!s) Log::error(std::string(who) + ": no advertisement service set (its 'service' field names none)");
    return s;
}

void AdsInitializer::configure(const Fields& f) {
    androidGameId = f.getString("androidGameId", androidGameId);
    isTestingMode = f.getBool("isTestingMode", isTestingMode);
    service = f.object("service");
}

void AdsInitializer::InitializeAds() {
    gameId = androidGameId;
    RewardedAdService* s = adServiceOn(service, "ads");
    // A null service was already logged by adServiceOn. The isInitialized test keeps a later scene
    // from setting up again a service that already reports itself ready.
    if (s && s->isSupported() && !s->isInitialized()) s->initialize(gameId, isTestingMode, *this);
}

// Said once per game start, not in every scene that sets its service up.
void AdsInitializer::onInitializationComplete() {
    if (announcement_->made) return;
    announcement_->made = true;
    Log::info("Ads initialized!!");
}

void AdsInitializer::onInitializationFailed(const std::string& error, const std::string& message) {
    Log::warning("failed to initialize!! " + error + ": " + message);
}

void LoadRewarded::configure(const Fields& f) {
    androidAdUnitId = f.getString("androidAdUnitId", androidAdUnitId);
    // Copied after the field is read, so that requests and the unit checks in the notifications
    // use the same identifier.
    _adUnitId = androidAdUnitId;
    gameManager = f.object("gameManager");
    service = f.object("service");
}

void LoadRewarded::publishOperations(OperationTable& ops) {
    ops.add("LoadAd", [this] { LoadAd(); });
    ops.add("ShowAd", [this] { ShowAd(); });
}

void LoadRewarded::LoadAd() {
    adLoaded = true;
    Log::info("Loading Rewarded!!");
    if (RewardedAdService* s = adServiceOn(service, "ads")) s->load(_adUnitId, *this);
}

void LoadRewarded::ShowAd() {
    Log::info("showing Rewarded ad!!");
    if (RewardedAdService* s = adServiceOn(service, "ads")) s->show(_adUnitId, *this);
    adLoaded = false;
}

void LoadRewarded::onAdLoaded(const std::string& unit) {
    adLoaded = true;
    if (unit == _adUnitId) Log::info("Rewarded loaded!!");
}

void LoadRewarded::onAdFailedToLoad(const std::string& unit, const std::string& error, const std::string& message) {
    Log::warning("Rewarded failed to load " + unit + ": " + error + ": " + message);
    adLoaded = false;
}

void LoadRewarded::onShowStart(const std::string&) {
    showing_ = true;
    Log::info("Rewarded show start");
}

void LoadRewarded::onShowClick(const std::string&) { Log::info("Rewarded clicked"); }

void LoadRewarded::onShowFailure(const std::string& unit, const std::string& error, const std::string& message) {
    Log::warning("Rewarded show failure " + unit + ": " + error + ": " + message);
    adLoaded = false;
}

void LoadRewarded::onShowComplete(const std::string& unit, ShowCompletion state) {
    adLoaded = false;
    // Cleared before the reward check, so that a skipped show ends showing() too.
    showing_ = false;
    // A show left early earns nothing: paying it would make the skip control a free reward.
    if (unit != _adUnitId || state != ShowCompletion::Completed) {
        // A Completed show of another unit ends here as well: unit and state must both match.
        Log::info("Rewarded show skipped; no reward");
        return;
    }
    Log::info("Rewarded show complete , Distribute the rewards");
    Log::info("REWARDING");
    GameObject* o = gameManager.get();
    if (auto* receiver = o ? o->getComponent<RewardReceiver>() : nullptr) receiver->rewardAd();
    else Log::error("ads: no game manager to reward (the 'gameManager' field names none)");
}

} // namespace cf
