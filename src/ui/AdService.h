#pragma once
#include <string>

namespace cf {

// The rewards a completed show may grant, as the game manager's `adRewardType`.
namespace adReward {
inline constexpr int money = 1;     // a random amount of money
inline constexpr int extraTime = 3; // seconds on the run clock
inline constexpr int refuel = 4;    // a full tank
inline constexpr int doubled = 5;   // the results' cash reward once more
} // namespace adReward

// How a rewarded show ended: watched to its end, or left early.
enum class ShowCompletion { Completed, Skipped };

// What a rewarded-advertisement service reports back. Every notification is optional.
class RewardedAdListener {
public:
    virtual void onInitializationComplete() {}
    virtual void onInitializationFailed(const std::string& /*error*/, const std::string& /*message*/) {}
    virtual void onAdLoaded(const std::string& /*unit*/) {}
    virtual void onAdFailedToLoad(const std::string& /*unit*/, const std::string& /*error*/,
                                  const std::string& /*message*/) {}
    virtual void onShowStart(const std::string& /*unit*/) {}
    virtual void onShowClick(const std::string& /*unit*/) {}
    virtual void onShowFailure(const std::string& /*unit*/, const std::string& /*error*/,
                               const std::string& /*message*/) {}
    virtual void onShowComplete(const std::string& /*unit*/, ShowCompletion /*state*/) {}

protected:
    ~RewardedAdListener() = default;
};

// The calls the game makes on a rewarded-advertisement service. Its listener must outlive the
// request: components of the service's own scene do.
class RewardedAdService {
public:
    virtual bool isSupported() const = 0;
    virtual bool isInitialized() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode, RewardedAdListener& listener) = 0;
    virtual void load(const std::string& unit, RewardedAdListener& listener) = 0;
    virtual void show(const std::string& unit, RewardedAdListener& listener) = 0;

protected:
    ~RewardedAdService() = default;
};

// Whoever grants the rewards of offers outside play (the game manager).
class RewardReceiver {
public:
    // The reward the next completed show grants, one of adReward.
    virtual void setAdType(int type) = 0;
    virtual void rewardAd() = 0;
    // Pays `amount` once per installation, recorded as the preference int `doneKey` = 1 in the
    // same transaction; false when it was paid before or could not be saved.
    virtual bool payOneTimeReward(float amount, const std::string& doneKey) = 0;

protected:
    ~RewardReceiver() = default;
};

} // namespace cf
