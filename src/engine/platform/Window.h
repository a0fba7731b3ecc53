#pragma once
#include "engine/platform/UiFonts.h"

#include <SDL2/SDL_events.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct ImFont;
struct ImFontAtlas;

namespace cf {

struct WindowConfig {
    std::string title = "Crushfield";
    int widthPx = 1280;
    int heightPx = 720;
    bool fullscreen = false;
    bool vsync = false;
};

enum class GlApi { Es30, Core33 };

class Window;

// A window or the reason there is none ("no display: ..."); never throws.
struct WindowResult {
    std::unique_ptr<Window> window;
    std::string error;
};

// The SDL window with its GL context and Dear ImGui. One per process.
class Window {
public:
    static WindowResult create(const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drains SDL's queue; every event goes to ImGui, to the callback if set, and into the
    // returned list (valid until the next call).
    const std::vector<SDL_Event>& pumpEvents();
    void setEventCallback(std::function<void(const SDL_Event&)> callback);
    bool quitRequested() const { return quitRequested_; }
    bool hasFocus() const { return hasFocus_; }

    int widthPx() const;
    int heightPx() const;
    void swap();
    void setVsync(bool enabled);

    GlApi glApi() const { return api_; }
    // The first line every shader starts with on this context ("#version 300 es" or
    // "#version 330 core").
    const char* glslVersion() const;

    // The game draws its UI with ImGui between these two calls, after the 3-D frame.
    void beginUiFrame();
    void endUiFrame();
    // Draws the last UI frame's draw data again, for a frame whose UI looks the same; false
    // when there is none.
    bool redrawLastUi();
    // Input for ImGui from the events since its last frame.
    bool uiInputWaiting() const;
    ImFont* font(FontWeight weight, FontSize size) const { return fonts_.get(weight, size); }
    // Window height / 720: how much larger than the base sizes the UI is drawn.
    float uiScale() const { return fonts_.scale(); }

    SDL_Window* sdlWindow() const { return window_; }

    // The system's browser and clipboard; false (and a log line) when the system refused.
    static bool openUrl(const std::string& url);
    static bool setClipboardText(const std::string& text);

private:
    Window() = default;
    void uploadFontAtlas();

    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    GlApi api_ = GlApi::Es30;
    bool imguiReady_ = false;
    bool quitRequested_ = false;
    bool hasFocus_ = true;
    std::vector<SDL_Event> events_;
    std::function<void(const SDL_Event&)> callback_;
    std::unique_ptr<ImFontAtlas> fontAtlas_; // shared with the ImGui context, so it outlives it
    UiFonts fonts_;
    unsigned fontTexture_ = 0; // GL name of the glyphs' texture
};

} // namespace cf
