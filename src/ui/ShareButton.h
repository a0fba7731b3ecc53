#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <string>

namespace cf {

// Shares the game. A desktop has no share chooser: the text (a subject line and a body that
// invites others to get the game, with the store's address when there is one) goes to the
// clipboard and a notice says so; while the notice shows, another press does nothing.
class ShareButton : public Component {
public:
    std::string subject, body;
    ObjectRef notice; // "Share your high score", closed by its own OK control
    std::string addressesFile = "links.json";
    bool isProcessing = false;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void update() override;

    void ShareText();
    std::string shareText() const;
};

} // namespace cf
