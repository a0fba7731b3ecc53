// Draws a canvas in a real window and reads back where ImGui was told to put the glyphs; runs
// under xvfb-run (see CMakeLists.txt) and skips without a display.
#include "support/GameHarness.h"

#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiDrawer.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <functional>
#include <vector>

namespace cf {
namespace {

// Equal to the scene's referenceResolution, which makes one canvas unit one pixel: a box 260 wide
// can be compared directly with vertex positions.
constexpr int kWidth = 1280, kHeight = 720;

// One text in a box on a canvas authored at the window's size, so canvas units are pixels.
constexpr const char* kScene = R"({"name": "ui", "objects": {"Canvas": {
    "components": {"RectLayout": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                   "Canvas": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 1}},
    "children": {"Label": {"components": {
        "RectLayout": {"anchor": [0.5, 0.5], "size": [260, 90]},
        "Text": {"text": "", "fontSize": 30, "bold": true, "shadow": false}}},
      "Pedal": {"active": false, "components": {
        "RectLayout": {"anchor": [0.5, 0.5], "size": [200, 200]},
        "Image": {"color": [1, 1, 1, 0.8]}, "Button": {}, "WidgetFade": {}}}}}}})";

// One window serves the whole suite, while each test gets its own folder, engine and drawer, so no
// widget change or remembered frame passes between tests.
class UiDrawerTest : public ::testing::Test {
protected:
    // Leaves exactly one of the two pointers set: the window, or the reason why there is none,
    // which SetUp then uses to skip each test.
    static void SetUpTestSuite() {
        WindowResult opened = Window::create({"ui drawer", kWidth, kHeight, false, false});
        if (opened.window) window_ = opened.window.release();
        else skipReason_ = new std::string(opened.error);
    }
    // Deleting the null one of the pair does nothing. Both are cleared so that a repeated run of
    // the suite starts clean.
    static void TearDownTestSuite() {
        delete window_;
        delete skipReason_;
        window_ = nullptr;
        skipReason_ = nullptr;
    }
    void SetUp() override {
        if (skipReason_) GTEST_SKIP() << *skipReason_;
        std::filesystem::create_directories(dir.path() / "assets/scenes");
        std::ofstream(dir.path() / "assets/scenes/ui.json") << kScene;
        Log::setQuiet(true);
        EngineConfig config;
        config.assetsDir = dir.path() / "assets";
        config.dataDir = dir.path() / "data";
        config.scenes = {"scenes/ui.json"};
        engine = std::make_unique<Engine>(config);
        engine->loadScene(0);
        // One frame is run before the widgets are drawn, so the tests begin with a scene that has
        // already been updated once.
        engine->frame(1.0f / 60.0f);
        drawer = std::make_unique<UiDrawer>(*window_, engine->assets());
        // Both pointers belong to the scene, so they are valid only as long as this test's engine.
        label = engine->activeScene()->findAny("Canvas/Label")->getComponent<Text>();
        box = label->gameObject().getComponent<RectLayout>();
    }

    // Draws one frame and hands what ImGui was told to draw to `read`.
    template <class Read> void drawFrame(Read read) {
        // The order is fixed: the foreground list holds this frame's vertices only after draw, and
        // must be read before the frame is ended.
        window_->beginUiFrame();
        drawer->draw(*engine->activeScene(), engine->input());
        read(*ImGui::GetForegroundDrawList());
        window_->endUiFrame();
    }
    // How wide the label's glyphs were laid out, in pixels.
    float drawnWidth() {
        // Starting from the opposite extremes lets the first vertex set both edges. Measures
        // everything in the list, which is the label alone while the pedal is inactive and the
        // shadow is off. With nothing drawn the result is negative, not 0.
        float left = FLT_MAX, right = -FLT_MAX;
        drawFrame([&](const ImDrawList& list) {
            for (const ImDrawVert& v : list.VtxBuffer) {
                left = std::min(left, v.pos.x);
                right = std::max(right, v.pos.x);
            }
        });
        return right - left;
    }
    // Measures the text unshrunk by lending its box the full 1280 pixels for one frame, then gives
    // the box its size back, so it can be called in the middle of a check.
    float naturalWidth() {
        const vec2 size = box->sizeDelta;
        box->sizeDelta = vec2(kWidth, size.y);
        const float width = drawnWidth();
        box->sizeDelta = size;
        return width;
    }

    static inline Window* window_ = nullptr;
    static inline std::string* skipReason_ = nullptr;
    test::TempDir dir;
    // Comes before the drawer, which is built on its assets, so that it is destroyed after it.
    std::unique_ptr<Engine> engine;
    std::unique_ptr<UiDrawer> drawer; // keeps what the pointer grabbed from frame to frame
    Text* label = nullptr;
    RectLayout* box = nullptr;
};

// In a box of 260 the line must come out above 234 and at most 261 pixels wide, the one extra
// pixel being for rounding. The lower limit catches text shrunk far more than the box asks for.
TEST_F(UiDrawerTest, ALineWiderThanItsBoxShrinksToFitItButNotPastReadable) {
    const struct {
        const char* text;
        float boxWidth;
    } cases[] = {{"Junkyard Coliseum", 260}, {"Junkyard Coliseum", 200}};
    for (const auto& c : cases) {
        label->text = c.text;
        box->sizeDelta.x = c.boxWidth;
        ASSERT_GT(naturalWidth(), c.boxWidth) << "the case needs a line too wide for its box";
        EXPECT_LE(drawnWidth(), c.boxWidth + 1) << c.text << " in " << c.boxWidth;
        EXPECT_GT(drawnWidth(), c.boxWidth * 0.9f) << "shrunk no more than needed";
    }
    label->text = "A stadium name that no box this small can hold";
    box->sizeDelta.x = 100;
    // Shrinking stops at 0.6 of the natural size, so this line runs over its 100-pixel box. A
    // natural width of 700, say, would have to be drawn at 420, give or take 35.
    EXPECT_NEAR(drawnWidth(), naturalWidth() * 0.6f, naturalWidth() * 0.05f) << "kept readable";
}

TEST_F(UiDrawerTest, ALineThatFitsKeepsItsSize) {
    label->text = "Day";
    const float natural = naturalWidth();
    EXPECT_LT(natural, 260);
    EXPECT_FLOAT_EQ(drawnWidth(), natural);
}

TEST_F(UiDrawerTest, AFadeDimsAControlAndCanLetThePointerThrough) {
    GameObject& pedal = *engine->activeScene()->findAny("Canvas/Pedal");
    pedal.setActive(true);
    auto& fade = *pedal.getComponent<WidgetFade>();
    auto& button = *pedal.getComponent<Button>();
    // Collects the alpha byte of each vertex. The label's text is empty in this test, so the pedal
    // is all there is to draw.
    auto drawnAlphas = [&] {
        std::vector<int> alphas;
        drawFrame([&](const ImDrawList& list) {
            for (const ImDrawVert& v : list.VtxBuffer) alphas.push_back(int(v.col >> IM_COL32_A_SHIFT));
        });
        return alphas;
    };
    fade.alpha = 0.5f;
    const std::vector<int> half = drawnAlphas();
    ASSERT_FALSE(half.empty());
    // The fade multiplies the image's own alpha: 0.8 * 0.5 * 255 = 102, with 1 allowed for
    // rounding to a byte.
    for (int a : half) EXPECT_NEAR(a, 0.8f * 0.5f * 255, 1);
    fade.alpha = 0;
    // Fully faded means no vertices at all, not vertices with alpha 0.
    EXPECT_TRUE(drawnAlphas().empty());

    // A press on the faded pedal, first passing through, then caught.
    auto pressCentre = [&] {
        // The middle of the window, (640, 360), where the 200 by 200 pedal is anchored.
        const vec2 centre = vec2(kWidth, kHeight) * 0.5f;
        engine->input().pointerDown(centre);
        // A press needs both the engine frame and a draw before the button shows it, so the state
        // is read after the two and before the lift, which goes through the same pair.
        engine->frame(1.0f / 60.0f);
        drawFrame([](const ImDrawList&) {});
        const bool pressed = button.pressed;
        engine->input().pointerUp(centre);
        engine->frame(1.0f / 60.0f);
        drawFrame([](const ImDrawList&) {});
        EXPECT_FALSE(button.pressed) << "the lift releases it";
        return pressed;
    };
    // The alpha is still 0 from above, so the two presses differ only in this flag.
    fade.catchesPointer = false;
    EXPECT_FALSE(pressCentre());
    fade.catchesPointer = true;
    EXPECT_TRUE(pressCentre()) << "a control faded out but catching still takes the press";
}

// A UI frame shown with present(): true when ImGui made a new one, false when the last
// frame's draw data was shown again.
bool presentMadeNewFrame(UiDrawer& drawer, Engine& engine, const std::function<void()>& extra = {}) {
    // ImGui raises its frame count with each new frame, so an unchanged count means that present()
    // showed the old draw data.
    const int before = ImGui::GetFrameCount();
    drawer.present(*engine.activeScene(), engine.input(), extra);
    return ImGui::GetFrameCount() != before;
}

// Each change is presented twice: the first must draw anew, the second must reuse, which shows
// that the change was remembered. Changes pile up and their order matters, as the pedal has to be
// shown before its fade, fill and press can count.
TEST_F(UiDrawerTest, AnUnchangedUiIsShownAgainAndAnyChangeDrawsAnew) {
    GameObject& pedal = *engine->activeScene()->findAny("Canvas/Pedal");
    auto& fade = *pedal.getComponent<WidgetFade>();
    auto& image = *pedal.getComponent<Image>();
    auto& button = *pedal.getComponent<Button>();
    label->text = "00:21";
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a timer's text", [&] { label->text = "00:22"; }},
        {"a text's colour", [&] { label->color = vec4(1, 0, 0, 1); }},
        {"a text switched off", [&] { label->setEnabled(false); }},
        {"a control shown", [&] { pedal.setActive(true); }},
        {"a fade running", [&] { fade.alpha = 0.9f; }},
        {"a fade's next step", [&] { fade.alpha = 0.8f; }},
        {"a gauge's fill", [&] { image.fillAmount = 0.5f; }},
        {"a pressed control", [&] { button.pressed = true; }},
        {"a widget moved", [&] { box->anchoredPosition.x += 1; }},
    };
    ASSERT_TRUE(presentMadeNewFrame(*drawer, *engine)) << "the first frame has nothing to show again";
    EXPECT_FALSE(presentMadeNewFrame(*drawer, *engine));
    for (const auto& c : changes) {
        c.change();
        EXPECT_TRUE(presentMadeNewFrame(*drawer, *engine)) << c.what << " shows on the frame it changes";
        EXPECT_FALSE(presentMadeNewFrame(*drawer, *engine)) << "after " << c.what;
    }

    // What the new frame drew is the new value: the wider text reaches further right.
    pedal.setActive(false);
    // Undoes the row that switched the text off; with the pedal hidden again, only the label
    // decides how far right the drawing reaches.
    label->setEnabled(true);
    const auto shownRight = [&] {
        presentMadeNewFrame(*drawer, *engine);
        float right = -FLT_MAX;
        // Reads the finished draw data, not the foreground list, because present() begins and ends
        // the frame itself and the data stays valid until the next one.
        for (const ImDrawVert& v : ImGui::GetDrawData()->CmdLists[0]->VtxBuffer) right = std::max(right, v.pos.x);
        return right;
    };
    label->text = "1";
    const float narrow = shownRight();
    label->text = "1000";
    EXPECT_GT(shownRight(), narrow + 10);
}

TEST_F(UiDrawerTest, InputOrSomethingDrawnOverTheCanvasesMakesANewFrame) {
    presentMadeNewFrame(*drawer, *engine);
    const vec2 corner(5, 5); // over no control
    engine->input().pointerDown(corner);
    engine->frame(1.0f / 60.0f);
    EXPECT_TRUE(presentMadeNewFrame(*drawer, *engine)) << "a press";
    // Nothing changed since the last call, yet a held pointer keeps frames coming, as a drag needs
    // them.
    EXPECT_TRUE(presentMadeNewFrame(*drawer, *engine)) << "a finger held down";
    engine->input().pointerUp(corner);
    engine->frame(1.0f / 60.0f);
    EXPECT_TRUE(presentMadeNewFrame(*drawer, *engine)) << "a lift";
    // The lift counts for one frame; this one carries no input, so reuse is allowed again.
    engine->frame(1.0f / 60.0f);
    EXPECT_FALSE(presentMadeNewFrame(*drawer, *engine));

    const auto overlay = [] { ImGui::GetForegroundDrawList()->AddText(ImVec2(8, 8), IM_COL32_WHITE, "60 fps"); };
    // The same overlay twice still makes two new frames: what the callback draws is not compared,
    // so it is run each time. Dropping it costs one more new frame to clear it, then reuse
    // returns.
    EXPECT_TRUE(presentMadeNewFrame(*drawer, *engine, overlay));
    EXPECT_TRUE(presentMadeNewFrame(*drawer, *engine, overlay));
    EXPECT_TRUE(presentMadeNewFrame(*drawer, *engine)) << "the overlay, switched off, goes at once";
    EXPECT_FALSE(presentMadeNewFrame(*drawer, *engine));
}

} // namespace
} // namespace cf
