#pragma once
#include <functional>

namespace cf {

// The phone platform's games service, as far as the game uses it: signing the player in.
class GamesService {
public:
    virtual ~GamesService() = default;
    // Asks the service to sign the player in; `done` gets whether it did, now or later.
    virtual void signIn(std::function<void(bool signedIn)> done) = 0;
};

// A desktop has no games service: every sign-in fails, at once.
class DesktopGamesService : public GamesService {
public:
    void signIn(std::function<void(bool signedIn)> done) override { done(false); }
};

} // namespace cf
