// The games-service sign-in: the garage's attempt on a desktop, which has no such service, and
// a service that answers later, possibly after the scene is gone.
#include "engine/ui/Widgets.h"
#include "support/GameHarness.h"
#include "ui/GPManager.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

TEST(GamesSignIn, FailsOnADesktopAndSaysSo) {
    test::TempDir data;
    test::storePastTheFirstRun(data.path());
    test::GameHarness game(data.path());
    ASSERT_EQ(game.scene().buildIndex(), RunContract::garageScene);
    const GPManager* manager = game.object("GAMES_SERVICE")->getComponent<GPManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->Authenticated);
    ASSERT_NE(manager->debugText.get(), nullptr);
    EXPECT_EQ(manager->debugText->text, "FAIL");
}

// Holds the answer until the test gives it.
class LaterService : public GamesService {
public:
    void signIn(std::function<void(bool)> done) override { pending = std::move(done); }
    std::function<void(bool)> pending;
};

TEST(GamesSignIn, ALaterAnswerIsTakenWhileTheSceneLastsAndIgnoredAfter) {
    test::TempDir data;
    test::GameHarness game(data.path());
    auto service = std::make_shared<LaterService>();
    auto sign = [&](const char* name) -> GPManager& {
        GameObject& o = game.scene().createObject(name);
        GPManager& m = o.addComponent<GPManager>(service);
        m.debugText = &o.addComponent<Text>();
        m.awake(); // as a scene file's component is created
        return m;
    };
    GPManager& signedIn = sign("SignsIn");
    EXPECT_EQ(signedIn.debugText->text, "") << "no answer yet";
    ASSERT_TRUE(service->pending);
    service->pending(true);
    EXPECT_TRUE(signedIn.Authenticated);
    EXPECT_EQ(signedIn.debugText->text, "SUCCESS");

    GPManager& gone = sign("Gone");
    game.scene().destroy(&gone.gameObject());
    game.step();
    service->pending(true); // must not reach the destroyed manager
}

} // namespace
} // namespace cf
