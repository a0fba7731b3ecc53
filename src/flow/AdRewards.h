#pragma once
#include "engine/core/GameObject.h"

#include <string>

namespace cf {

class Fields;
class GameManager;
class LoadRewarded;
class Text;

// The rewards of sponsor breaks and of the one-time links, and the run's offers of them: extra
// time when a timed run's clock runs low, fuel when the hill road's tank does. Every payment
// goes through the wallet, and after every reward the money label follows it.
class AdRewards {
public:
    static constexpr int moneyMin = 500, moneyEnd = 1200; // the money reward: moneyMin..moneyEnd-1
    static constexpr float extraSeconds = 30;             // s added to the run clock
    static constexpr float fullTank = 100;                // percent

    explicit AdRewards(GameManager& gm) : gm_(gm) {}

    Ref<LoadRewarded> adScript;
    int adRewardType = 0;    // the reward the next completed break grants
    float normalReward = 0;  // the results' cash reward that a doubling pays again
    ObjectRef rewardAdPanel; // tells the money reward
    Ref<Text> rewardAdText;
    ObjectRef extraTimeOffer, refuelOffer;
    float extraTimeOfferBelowSeconds = 15; // s left on a counting-down clock
    float refuelOfferBelowFuel = 25;       // percent in the tank

    void configure(const Fields& f);
    // Refused while a break shows: that break keeps the reward it was started for.
    void setAdType(int i);
    void rewardAd();
    bool payOneTimeReward(float amount, const std::string& doneKey);
    // Shows a run's offers while they make sense: once per run each, before its end.
    void update();

private:
    void payMoney();
    void doubleTheResultsReward();
    bool pay(float amount);

    GameManager& gm_;
    bool extraTimeTaken_ = false, refuelTaken_ = false;
};

} // namespace cf
