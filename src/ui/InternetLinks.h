#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ui/LinkAddresses.h"

#include <string>

namespace cf {

class ShareButton;

// The menu's links to the maker's pages and the two one-time link rewards. A link whose page
// has no address is hidden, and so is a reward already taken (at creation).
class InternetLinks : public Component {
public:
    static constexpr float linkReward = 9000;

    ObjectRef ytbForCashBTN, shareForCashBTN;
    ObjectRef instagramBTN, websiteBTN, youtubeBTN, discordBTN;
    ObjectRef gameManager;       // its RewardReceiver component pays
    Ref<ShareButton> shareButton; // shares for the share reward
    std::string addressesFile = "links.json";

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void start() override;

    void Instagram();
    void Website();
    void Youtube();
    void Discord();
    void YoutubeForCash();
    void shareForCash();

private:
    // Pays the one-time reward of `doneKey`; false when it was paid before or not saved.
    bool payOnce(const char* doneKey);

    LinkAddresses addresses_;
};

} // namespace cf
