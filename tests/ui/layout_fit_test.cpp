// The menus and the HUD as laid out in the scene files: every control lies inside the window from
// a 16:9 desktop to a 20:9 phone held sideways, and the smallest phone still gets controls a finger
// can hit (44 px, the usual smallest target on a 390 px tall screen).
#include "engine/ui/Controls.h"
#include "engine/ui/Widgets.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace cf {
namespace {

constexpr float kSmallestTarget = 44; // window pixels
const vec2 kSmallPhone{844, 390};
const vec2 kWindows[] = {{1280, 720}, {1600, 720}, kSmallPhone};

struct PlacedControl {
    std::string path;
    UiRect pixels;
    bool slider; // dragged along its length: its height is no tap target
};

bool isControl(const GameObject& o) {
    return o.getComponent<Button>() || o.getComponent<Toggle>() || o.getComponent<Dropdown>() ||
           o.getComponent<InputField>() || o.getComponent<Slider>();
}

// Every control below `o`, shown or not (a hidden panel is shown later), in window pixels.
void place(const GameObject& o, const UiRect& parent, float scale, const std::string& path,
           std::vector<PlacedControl>& out) {
    const RectLayout* layout = o.getComponent<RectLayout>();
    const UiRect rect = layout ? layout->rectIn(parent) : parent;
    const std::string here = path + "/" + o.name;
    if (isControl(o)) out.push_back({here, {rect.min * scale, rect.max * scale}, o.getComponent<Slider>() != nullptr});
    for (const Transform* child : o.transform().children()) place(child->gameObject(), rect, scale, here, out);
}

std::vector<PlacedControl> controlsIn(const Scene& scene, vec2 window) {
    std::vector<PlacedControl> out;
    for (const GameObject* root : scene.roots())
        if (const Canvas* canvas = root->getComponent<Canvas>()) {
            const float scale = canvas->scaleFor(window);
            place(*root, UiRect{vec2(0), window / scale}, scale, scene.name(), out);
        }
    return out;
}

void expectTappableEverywhere(const Scene& scene) {
    for (const vec2 window : kWindows) {
        const std::vector<PlacedControl> controls = controlsIn(scene, window);
        ASSERT_GT(controls.size(), 10u) << "the scene's canvases were found";
        const UiRect screen{vec2(-0.5f), window + vec2(0.5f)};
        for (const PlacedControl& c : controls) {
            SCOPED_TRACE(c.path + " at " + std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
            EXPECT_TRUE(screen.contains(c.pixels.min) && screen.contains(c.pixels.max)) << "off the screen";
            if (window == kSmallPhone && !c.slider) {
                EXPECT_GE(c.pixels.size().x, kSmallestTarget) << "too narrow to tap";
                EXPECT_GE(c.pixels.size().y, kSmallestTarget) << "too low to tap";
            }
        }
    }
}

TEST(LayoutFit, GarageAndRunControlsFitEveryWindowAndAFinger) {
    test::TempDir data;
    test::storePastTheFirstRun(data.path());
    test::GameHarness game(data.path());
    ASSERT_EQ(game.scene().buildIndex(), RunContract::garageScene);
    expectTappableEverywhere(game.scene());
    game.gameManager().flow.playScene(RunContract::gameplayScene);
    ASSERT_TRUE(game.runUntilScene(RunContract::gameplayScene));
    expectTappableEverywhere(game.scene());
}

} // namespace
} // namespace cf
