/*
 * Builds the share text and hands it to the system clipboard, or to the log when there is no
 * shell. ShareText sets isProcessing, and update clears it once the notice is no longer active.
 */
#include "ui/ShareButton.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SystemShell.h"
#include "ui/LinkAddresses.h"
#include "ui/SceneEdits.h"

namespace cf {

void ShareButton::configure(const Fields& f) {
    subject = f.getString("subject", subject);
    body = f.getString("body", body);
    notice = f.object("notice");
    addressesFile = f.getString("addressesFile", addressesFile);
}

void ShareButton::publishOperations(OperationTable& ops) { ops.add("ShareText", [this] { ShareText(); }); }

void ShareButton::update() {
    GameObject* n = notice.get();
    // A missing notice counts as closed, so the button cannot stay locked in a scene without one.
    if (isProcessing && !(n && n->activeSelf())) isProcessing = false;
}

std::string ShareButton::shareText() const {
    const std::string store = LinkAddresses::load(engine().assets(), addressesFile).store;
    std::string text = subject;
    text += "\n\n";
    text += body;
    // The separating space is added only along with an address, so the text has no trailing blank.
    if (!store.empty()) (text += ' ') += store;
    return text;
}

void ShareButton::ShareText() {
    if (isProcessing) return;
    isProcessing = true;
    const std::string text = shareText();
    if (auto* shell = engine().system<SystemShell>()) shell->copyToClipboard(text);
    else Log::info("share: no clipboard in a headless run; the text is: " + text);
    show(notice, true);
}

} // namespace cf
