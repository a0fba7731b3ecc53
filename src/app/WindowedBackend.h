#pragma once
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/EngineSystem.h"
#include "engine/scene/RenderSystem.h"
#include "engine/scene/SystemShell.h"
#include "engine/ui/UiDrawer.h"

#include <future>
#include <memory>
#include <optional>
#include <string>

namespace cf {

class Engine;

// The window, the renderer and the UI: pumps device input into the engine and presents
// each frame (3-D scene, then UI, then an optional screenshot, then the swap). It is also the
// game's way to the system's browser and clipboard.
class WindowedBackend : public EngineSystem, public SystemShell {
public:
    static std::unique_ptr<WindowedBackend> create(Engine& engine, int widthPx, int heightPx, std::string& error);

    // Feeds this frame's device events to the engine's input; false once the player quits.
    bool pumpEvents();
    // The next presented frame is saved to `path` as PNG.
    void requestScreenshot(std::string path) { screenshotPath_ = std::move(path); }
    const std::string& screenshotError() const { return screenshotError_; }
    bool screenshotPending() const { return !screenshotPath_.empty(); }

    // The last frame's work and the rate aimed at, for the dynamic resolution.
    void frameWorked(float busySeconds, int targetFps) { render_.frameWorked(busySeconds, targetFps); }
    float resolutionScale() const { return render_.resolutionScale(); }

    void present(Scene& scene) override;
    void sceneActivated(Scene& scene) override;
    bool openUrl(const std::string& url) override { return Window::openUrl(url); }
    bool copyToClipboard(const std::string& text) override { return Window::setClipboardText(text); }

private:
    WindowedBackend(Engine& engine, std::unique_ptr<Window> window, std::unique_ptr<Renderer> renderer,
                    std::future<TextureSet> textures);
    void handle(const SDL_Event& event);
    void drawOverlay() const;

    Engine& engine_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    RenderSystem render_;
    UiDrawer ui_;
    std::string screenshotPath_, screenshotError_;
    std::optional<SDL_FingerID> pointerFinger_; // the finger that drives the pointer
    bool overlay_ = false; // F3: the frame rate and the 3-D resolution in a corner
    // A phone's accelerometer, for tilt steering; desktops have none and emulate it.
    std::unique_ptr<SDL_Sensor, void (*)(SDL_Sensor*)> accelerometer_{nullptr, SDL_SensorClose};
};

} // namespace cf
