/*
 * Opens the SDL window with a GL context, brings up Dear ImGui on it and runs both until shutdown.
 * Creation rasterises the fonts on a second thread while it tries GL ES and then desktop GL, and
 * joins that thread before ImGui takes the shared glyph atlas. From then on events flow from SDL
 * through ImGui to the callback and the stored list, and a UI frame is begun, ended and optionally
 * drawn again. GL calls here rely on the context that creation made current. Teardown undoes the
 * setup from the inside out, and also copes with a window that was only partly built.
 */
#include "engine/platform/Window.h"

#include "engine/core/Log.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdint>
#include <future>

namespace cf {

namespace {
constexpr float kUiBaseHeightPx = 720.0f;

void requestContext(GlApi api) {
    // Attributes persist between attempts and are read when a window is created, so each try
    // starts from the defaults and must set them first.
    SDL_GL_ResetAttributes();
    const bool es = api == GlApi::Es30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}
} // namespace

WindowResult Window::create(const WindowConfig& config) {
    WindowResult result;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        result.error = std::string("no display: SDL video init failed (") + SDL_GetError() +
                       "); run under a desktop session or xvfb-run";
        return result;
    }
    // A machine without controller support still gets its window; only the video init above is
    // fatal.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("controllers unavailable: ") + SDL_GetError());

    // Held by the smart pointer from here on, so each early return below runs the destructor,
    // which skips whatever was not yet made.
    std::unique_ptr<Window> window(new Window());
    // The glyphs are rasterised while the window and its context open.
    const float fontScale = std::max(0.5f, static_cast<float>(config.heightPx) / kUiBaseHeightPx);
    window->fontAtlas_ = std::make_unique<ImFontAtlas>();
    // The task writes into the window's own members. The future is declared after the window and
    // waits in its destructor, so even an early return lets the task finish before those members
    // go.
    std::future<void> fontsLoaded = std::async(std::launch::async, [&fonts = window->fonts_, &atlas = *window->fontAtlas_,
                                                                      fontScale] { fonts.load(atlas, fontScale); });
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    for (GlApi api : {GlApi::Es30, GlApi::Core33}) {
        requestContext(api);
        window->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                           SDL_WINDOWPOS_CENTERED, config.widthPx,
                                           config.heightPx, flags);
        // A failure to create the window itself ends the search; only a refused context moves on
        // to the next API.
        if (!window->window_)
            break;
        window->glContext_ = SDL_GL_CreateContext(window->window_);
        if (window->glContext_) {
            window->api_ = api;
            break;
        }
        // The window was created with this API's attributes, so the next attempt needs a new one.
        // The null keeps the check below and the destructor off the dead handle.
        SDL_DestroyWindow(window->window_);
        window->window_ = nullptr;
    }
    if (!window->window_ || !window->glContext_) {
        result.error = std::string("no display: cannot open a GL ES 3.0 or GL 3.3 window (") +
                       SDL_GetError() + ")";
        return result;
    }
    SDL_GL_MakeCurrent(window->window_, window->glContext_);
    window->setVsync(config.vsync);

    // Nothing on this thread may touch the atlas before this join.
    fontsLoaded.get();
    // A drawable of another size than asked for (a high-density display) needs other glyphs.
    const float scale = std::max(0.5f, static_cast<float>(window->heightPx()) / kUiBaseHeightPx);
    // For example, 720 px requested gives scale 1, but a drawable 1440 px high gives 2, so the 18
    // px face is rasterised again at 36 px.
    if (scale != fontScale) window->fonts_.load(*window->fontAtlas_, scale);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(window->fontAtlas_.get());
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    // Rounded shapes strayed by at most 0.3 px from the true curve; 0.6 px still looks round
    // behind the anti-aliased edge, with fewer triangles for the software renderer to set up.
    ImGui::GetStyle().CircleTessellationMaxError = 0.6f;
    ImGui_ImplSDL2_InitForOpenGL(window->window_, window->glContext_);
    ImGui_ImplOpenGL3_Init(window->glslVersion());
    // Set only once both backends are up, since the destructor shuts both down on this flag alone.
    window->imguiReady_ = true;
    window->uploadFontAtlas();
    ImGui::GetIO().FontDefault = window->fonts_.get(FontWeight::Regular, FontSize::Small);

    Log::info(std::string("window: ") + std::to_string(window->widthPx()) + "x" +
              std::to_string(window->heightPx()) + ", GL " +
              (window->api_ == GlApi::Es30 ? "ES 3.0" : "3.3 core"));
    result.window = std::move(window);
    return result;
}

// The backend keeps its glyphs as white RGBA texels, four times the bytes of their coverage;
// one channel swizzled to (1, 1, 1, coverage) samples the same. The CPU copies go once the GPU
// has the glyphs.
void Window::uploadFontAtlas() {
    // Making the backend's objects now also makes its own font texture, which is dropped at once;
    // otherwise the first UI frame would create them and replace the texture set below.
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    unsigned char* coverage = nullptr;
    int width = 0, height = 0;
    fontAtlas_->GetTexDataAsAlpha8(&coverage, &width, &height);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    // Set channel by channel because GL ES 3.0 lacks the single call that sets all four.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    // Rows are tightly packed, one byte per texel; the default alignment of 4 would misread widths
    // that are not multiples of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    glBindTexture(GL_TEXTURE_2D, 0);
    fontAtlas_->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_)));
    fontAtlas_->ClearTexData();
}

// Textures and the ImGui backends need the GL context, so they go before it, and the context
// before its window. The atlas is a member, freed after this body and therefore after the ImGui
// context that uses it.
Window::~Window() {
    if (fontTexture_)
        glDeleteTextures(1, &fontTexture_);
    if (imguiReady_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (glContext_)
        SDL_GL_DeleteContext(glContext_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_Quit();
}

const std::vector<SDL_Event>& Window::pumpEvents() {
    events_.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (event.type == SDL_QUIT)
            quitRequested_ = true;
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                hasFocus_ = true;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                hasFocus_ = false;
        }
        // Runs after the quit and focus flags are updated, so the callback already sees the new
        // state.
        if (callback_)
            callback_(event);
        events_.push_back(event);
    }
    return events_;
}

void Window::setEventCallback(std::function<void(const SDL_Event&)> callback) {
    callback_ = std::move(callback);
}

int Window::widthPx() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::heightPx() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::setVsync(bool enabled) {
    if (SDL_GL_SetSwapInterval(enabled ? 1 : 0) != 0)
        Log::warning(std::string("cannot change vsync: ") + SDL_GetError());
}

const char* Window::glslVersion() const {
    return api_ == GlApi::Es30 ? "#version 300 es" : "#version 330 core";
}

void Window::beginUiFrame() {
    // Both backends go first: ImGui's own call reads the display size, time and input that the SDL
    // backend fills in.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void Window::endUiFrame() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// ImGui keeps the draw data of its last frame until the next one begins.
bool Window::redrawLastUi() {
    // Null before the first rendered frame and also between beginning and ending one, so call this
    // outside that pair.
    ImDrawData* last = ImGui::GetDrawData();
    if (!last) return false;
    ImGui_ImplOpenGL3_RenderDrawData(last);
    return true;
}

bool Window::uiInputWaiting() const {
    const ImGuiIO& io = ImGui::GetIO();
    // Any event of the last pump counts, even one the UI ignores. Wheel and typed text are checked
    // too, as they may remain from an earlier pump whose events are already cleared.
    return !events_.empty() || io.MouseWheel != 0 || io.MouseWheelH != 0 || io.InputQueueCharacters.Size > 0;
}

bool Window::openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::warning(std::string("window: the browser did not open ") + url + ": " + SDL_GetError());
    return false;
}

bool Window::setClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::warning(std::string("window: the clipboard refused the text: ") + SDL_GetError());
    return false;
}

} // namespace cf
