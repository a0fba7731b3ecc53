#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ui/AdService.h"

#include <memory>
#include <string>

namespace cf {

// Whether this game start has said that its advertisements are set up. Every scene sets its own
// service up, so the scenes' initialisers share one: the registry that makes them hands it out.
struct AdsAnnouncement {
    bool made = false;
};

// Sets the scene's rewarded-advertisement service up, once: a service that says it is set up
// already, or that is not supported here, is left alone. Data name it "initializeAds".
class AdsInitializer : public Component, public RewardedAdListener {
public:
    explicit AdsInitializer(std::shared_ptr<AdsAnnouncement> announcement = std::make_shared<AdsAnnouncement>())
        : announcement_(std::move(announcement)) {}

    std::string androidGameId; // the game's identifier at the service
    bool isTestingMode = true; // passed on as the service's test-mode flag
    std::string gameId;        // the identifier in use
    ObjectRef service;         // the object whose component is the RewardedAdService

    void configure(const Fields& f) override;
    void awake() override { InitializeAds(); }
    void InitializeAds();

    void onInitializationComplete() override;
    void onInitializationFailed(const std::string& error, const std::string& message) override;

private:
    std::shared_ptr<AdsAnnouncement> announcement_;
};

// Loads and shows a rewarded advertisement and hands a watched one's reward to the game
// manager (the reward type set beforehand). Data name it "loadRewarded".
class LoadRewarded : public Component, public RewardedAdListener {
public:
    std::string androidAdUnitId; // the rewarded unit at the service
    std::string _adUnitId;       // the unit in use, from androidAdUnitId
    ObjectRef gameManager;       // its RewardReceiver component is paid
    ObjectRef service;           // the object whose component is the RewardedAdService
    bool adLoaded = false;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void LoadAd();
    void ShowAd();
    // From the start of a show to its end.
    bool showing() const { return showing_; }

    void onAdLoaded(const std::string& unit) override;
    void onAdFailedToLoad(const std::string& unit, const std::string& error, const std::string& message) override;
    void onShowStart(const std::string& unit) override;
    void onShowClick(const std::string& unit) override;
    void onShowFailure(const std::string& unit, const std::string& error, const std::string& message) override;
    void onShowComplete(const std::string& unit, ShowCompletion state) override;

private:
    bool showing_ = false;
};

// The service component on `object`, or null with a log line naming what is missing.
RewardedAdService* adServiceOn(const ObjectRef& object, const char* who);

} // namespace cf
