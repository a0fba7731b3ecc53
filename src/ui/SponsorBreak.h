#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ui/AdService.h"

#include <memory>
#include <string>
#include <vector>

namespace cf {

class Text;

// Whether the break service is set up. It is set up once per game start, though every scene
// has its own card: the registry that makes the scenes' services hands them one of these.
struct SponsorServiceState {
    bool initialized = false;
};

// The game's own rewarded-advertisement service: a full-screen card from one of the game's
// sponsors, shown for `breakSeconds` with a countdown; its skip control appears after
// `skipAfterSeconds` and ends the break early (skipped). The game is paused meanwhile, and the
// break runs on the unscaled clock, so a headless run completes it on its virtual clock.
class SponsorBreak : public Component, public RewardedAdService {
public:
    explicit SponsorBreak(std::shared_ptr<SponsorServiceState> state = std::make_shared<SponsorServiceState>())
        : state_(std::move(state)) {}

    std::vector<std::string> sponsors; // made-up names; one per break, in turn
    std::vector<std::string> taglines; // the same positions as sponsors
    float breakSeconds = 5;            // s, unscaled
    float skipAfterSeconds = 2;        // s, unscaled
    Ref<Text> sponsorText, taglineText, countdownText;
    ObjectRef skipBtn;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void update() override;

    bool isSupported() const override { return true; }
    bool isInitialized() const override { return state_->initialized; }
    void initialize(const std::string& gameId, bool testMode, RewardedAdListener& listener) override;
    // A card is ready while there is a sponsor to show.
    void load(const std::string& unit, RewardedAdListener& listener) override;
    void show(const std::string& unit, RewardedAdListener& listener) override;

    bool showing() const { return viewer_ != nullptr; }
    // Ends the break now, as left early.
    void skip();

private:
    void showCountdown();
    void finish(ShowCompletion state);

    std::shared_ptr<SponsorServiceState> state_;
    std::string loadedUnit_, showingUnit_;
    RewardedAdListener* viewer_ = nullptr; // while a break shows
    float elapsed_ = 0;                    // s of the break shown
    float pausedTimeScale_ = 1;            // the game's, given back at the end
    size_t nextSponsor_ = 0;
};

} // namespace cf
