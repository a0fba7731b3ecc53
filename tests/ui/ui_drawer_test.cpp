// Draws a canvas in a real window and reads back where ImGui was told to put the glyphs; runs
// under xvfb-run (see CMakeLists.txt) and skips without a display.
#include "support/GameHarness.h"

#include "engine/platform/Window.h"
#include "engine/ui/UiDrawer.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>

namespace cf {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// One text in a box on a canvas authored at the window's size, so canvas units are pixels.
constexpr const char* kScene = R"({"name": "ui", "objects": {"Canvas": {
    "components": {"RectLayout": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                   "Canvas": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 1}},
    "children": {"Label": {"components": {
        "RectLayout": {"anchor": [0.5, 0.5], "size": [260, 90]},
        "Text": {"text": "", "fontSize": 30, "bold": true, "shadow": false}}}}}}})";

class UiDrawerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WindowResult opened = Window::create({"ui drawer", kWidth, kHeight, false, false});
        if (opened.window) window_ = opened.window.release();
        else skipReason_ = new std::string(opened.error);
    }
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
        engine->frame(1.0f / 60.0f);
        label = engine->activeScene()->findAny("Canvas/Label")->getComponent<Text>();
        box = label->gameObject().getComponent<RectLayout>();
    }

    // How wide the label's glyphs were laid out, in pixels.
    float drawnWidth() {
        UiDrawer drawer(*window_, engine->assets());
        window_->beginUiFrame();
        drawer.draw(*engine->activeScene(), engine->input());
        const ImDrawList& list = *ImGui::GetForegroundDrawList();
        float left = FLT_MAX, right = -FLT_MAX;
        for (const ImDrawVert& v : list.VtxBuffer) {
            left = std::min(left, v.pos.x);
            right = std::max(right, v.pos.x);
        }
        window_->endUiFrame();
        return right - left;
    }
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
    std::unique_ptr<Engine> engine;
    Text* label = nullptr;
    RectLayout* box = nullptr;
};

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
    EXPECT_NEAR(drawnWidth(), naturalWidth() * 0.6f, naturalWidth() * 0.05f) << "kept readable";
}

TEST_F(UiDrawerTest, ALineThatFitsKeepsItsSize) {
    label->text = "Day";
    const float natural = naturalWidth();
    EXPECT_LT(natural, 260);
    EXPECT_FLOAT_EQ(drawnWidth(), natural);
}

} // namespace
} // namespace cf
