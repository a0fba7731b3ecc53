#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ui/GamesService.h"

#include <memory>

namespace cf {

class Text;

// Signs the player in to the platform's games service when it is created; `debugText` reads
// "SUCCESS" or "FAIL" once the service answers.
class GPManager : public Component {
public:
    explicit GPManager(std::shared_ptr<GamesService> service = std::make_shared<DesktopGamesService>())
        : service_(std::move(service)) {}

    bool Authenticated = false;
    Ref<Text> debugText;

    void configure(const Fields& f) override;
    void awake() override;

private:
    void signedIn(bool success);

    std::shared_ptr<GamesService> service_;
};

} // namespace cf
