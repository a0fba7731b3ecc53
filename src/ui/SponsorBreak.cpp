/*
 * Runs a rewarded break as a small state machine. load marks one unit as ready, show uses that up
 * and stops game time, and update counts real time until finish restores the time scale and
 * reports to the listener. A non-null viewer_ is what marks a break as running, and both ways of
 * ending it go through finish.
 */
#include "ui/SponsorBreak.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"
#include "ui/SceneEdits.h"

#include <cmath>

namespace cf {

void SponsorBreak::configure(const Fields& f) {
    sponsors = f.getStrings("sponsors");
    taglines = f.getStrings("taglines");
    breakSeconds = f.getFloat("breakSeconds", breakSeconds);
    skipAfterSeconds = f.getFloat("skipAfterSeconds", skipAfterSeconds);
    sponsorText = f.component<Text>("sponsorText");
    taglineText = f.component<Text>("taglineText");
    countdownText = f.component<Text>("countdownText");
    skipBtn = f.object("skipBtn");
}

void SponsorBreak::publishOperations(OperationTable& ops) { ops.add("skip", [this] { skip(); }); }

void SponsorBreak::initialize(const std::string& gameId, bool testMode, RewardedAdListener& listener) {
    // The flag lives in the shared state, so every card holding the same state reports itself
    // initialized.
    state_->initialized = true;
    Log::info("sponsors: break service for '" + gameId + "'" + (testMode ? " (test mode)" : ""));
    listener.onInitializationComplete();
}

void SponsorBreak::load(const std::string& unit, RewardedAdListener& listener) {
    if (sponsors.empty()) {
        // Also drops a unit loaded earlier, so show cannot reach the sponsor list while it is
        // empty.
        loadedUnit_.clear();
        listener.onAdFailedToLoad(unit, "NO_FILL", "no sponsor card to show");
        return;
    }
    loadedUnit_ = unit;
    listener.onAdLoaded(unit);
}

void SponsorBreak::show(const std::string& unit, RewardedAdListener& listener) {
    // One break at a time: a second request while one shows must not pay a second reward.
    if (showing()) return listener.onShowFailure(unit, "ALREADY_SHOWING", "a break is on screen");
    if (loadedUnit_.empty() || unit != loadedUnit_)
        return listener.onShowFailure(unit, "NOT_READY", "no card loaded for this unit");
    // The card is used up here: each break needs its own load first.
    loadedUnit_.clear();
    viewer_ = &listener;
    showingUnit_ = unit;
    elapsed_ = 0;
    // Taken modulo the list's size, so with three sponsors the fourth break shows the first again.
    // The index also picks the tagline; a missing one clears the label.
    const size_t k = nextSponsor_++ % sponsors.size();
    setText(sponsorText, sponsors[k]);
    setText(taglineText, k < taglines.size() ? taglines[k] : std::string());
    // The cf:: prefix is needed because the member function show hides the free one.
    cf::show(skipBtn, false);
    Time& time = engine().time();
    // Saved before it is zeroed, so finish gives back whatever speed the game had, not simply 1.
    pausedTimeScale_ = time.timeScale;
    time.timeScale = 0;
    gameObject().setActive(true);
    showCountdown();
    listener.onShowStart(unit);
}

void SponsorBreak::update() {
    if (!showing()) return;
    // The scaled delta would be 0 while the game is stopped, and the break would never end.
    elapsed_ += engine().time().unscaledDeltaTime;
    if (elapsed_ >= breakSeconds) return finish(ShowCompletion::Completed);
    showCountdown();
}

void SponsorBreak::showCountdown() {
    // Rounded up, so a 5 s break reads 5 at 0.1 s and 1 at 4.2 s. update finishes the break before
    // the count could show 0.
    const int left = static_cast<int>(std::ceil(breakSeconds - elapsed_));
    std::string text = "Your reward in "; // appended, not "..." + text: GCC 12 misreads that at -O3
    setText(countdownText, text += std::to_string(left));
    cf::show(skipBtn, elapsed_ >= skipAfterSeconds);
}

void SponsorBreak::skip() {
    if (showing()) finish(ShowCompletion::Skipped);
}

void SponsorBreak::finish(ShowCompletion state) {
    // The listener is kept in a local and viewer_ cleared first, so by the time of the callback
    // showing() is false and the game's time scale is back.
    RewardedAdListener& viewer = *viewer_;
    viewer_ = nullptr;
    engine().time().timeScale = pausedTimeScale_;
    gameObject().setActive(false);
    viewer.onShowComplete(showingUnit_, state);
}

} // namespace cf
