/*
 * Opens the game's web pages from menu controls and pays two rewards that can each be taken once.
 * `start` loads the addresses and then decides which controls show, so the addresses are empty
 * until it has run. The reward methods pay first, through the game manager's `RewardReceiver`, and
 * only a successful payment hides the control and opens the channel or the share dialog.
 */
#include "ui/InternetLinks.h"

#include "common/Keys.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/scene/Engine.h"
#include "ui/AdService.h"
#include "ui/SceneEdits.h"
#include "ui/ShareButton.h"

namespace cf {

void InternetLinks::configure(const Fields& f) {
    ytbForCashBTN = f.object("ytbForCashBTN");
    shareForCashBTN = f.object("shareForCashBTN");
    instagramBTN = f.object("instagramBTN");
    websiteBTN = f.object("websiteBTN");
    youtubeBTN = f.object("youtubeBTN");
    discordBTN = f.object("discordBTN");
    gameManager = f.object("gameManager");
    shareButton = f.component<ShareButton>("shareButton");
    addressesFile = f.getString("addressesFile", addressesFile);
}

void InternetLinks::publishOperations(OperationTable& ops) {
    ops.add("Instagram", [this] { Instagram(); });
    ops.add("Website", [this] { Website(); });
    ops.add("Youtube", [this] { Youtube(); });
    ops.add("Discord", [this] { Discord(); });
    ops.add("YoutubeForCash", [this] { YoutubeForCash(); });
    ops.add("shareForCash", [this] { shareForCash(); });
}

void InternetLinks::start() {
    addresses_ = LinkAddresses::load(engine().assets(), addressesFile);
    // A reward counts as taken only at the value 1; anything else stored under its key still
    // offers it.
    const PreferenceStore& prefs = engine().prefs();
    show(instagramBTN, !addresses_.instagram.empty());
    show(websiteBTN, !addresses_.website.empty());
    show(youtubeBTN, !addresses_.youtube.empty());
    show(discordBTN, !addresses_.discord.empty());
    // The video reward pays for opening the channel: without one there is nothing to reward.
    show(ytbForCashBTN, !addresses_.youtube.empty() && prefs.getInt(keys::hasDoneVideoForCash) != 1);
    show(shareForCashBTN, prefs.getInt(keys::hasDoneShareForCash) != 1);
}

void InternetLinks::Instagram() { openInBrowser(engine(), addresses_.instagram); }
void InternetLinks::Website() { openInBrowser(engine(), addresses_.website); }
void InternetLinks::Youtube() { openInBrowser(engine(), addresses_.youtube); }
void InternetLinks::Discord() { openInBrowser(engine(), addresses_.discord); }

void InternetLinks::YoutubeForCash() {
    // Checked before paying: otherwise the reward would be used up with no page to open.
    if (addresses_.youtube.empty()) return Log::warning("links: no video channel to open; no reward");
    // A refused payment ends the call here, with the control still showing and no page opened.
    if (!payOnce(keys::hasDoneVideoForCash)) return;
    show(ytbForCashBTN, false);
    Youtube();
}

void InternetLinks::shareForCash() {
    if (!payOnce(keys::hasDoneShareForCash)) return;
    show(shareForCashBTN, false);
    if (ShareButton* s = shareButton.get()) s->ShareText();
}

// The key goes to the receiver along with the amount, so payment and mark are made in one call. A
// missing receiver is logged and counts as unpaid, which leaves the reward open for later.
bool InternetLinks::payOnce(const char* doneKey) {
    GameObject* o = gameManager.get();
    auto* receiver = o ? o->getComponent<RewardReceiver>() : nullptr;
    if (!receiver) {
        Log::error("links: no game manager to pay the reward (the 'gameManager' field names none)");
        return false;
    }
    return receiver->payOneTimeReward(linkReward, doneKey);
}

} // namespace cf
