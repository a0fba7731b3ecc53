/*
 * Runs the game in an SDL window: opens it with its renderer, turns SDL events into engine input
 * and draws the frames. create takes the steps whose failure must stop the start and hands the
 * finished parts to the constructor. pumpEvents passes events through handle into the engine's
 * Input and returns false once quitting is requested. present draws the scene, then the UI, then
 * saves a requested screenshot, and swaps last.
 */
#include "app/WindowedBackend.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Engine.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <imgui.h>

namespace cf {
namespace {

// Works on scancodes, which name a key's place on the keyboard, so W, A, S and D stay together on
// other layouts. `key` is left untouched on false, so callers must test the result first.
bool keyFor(SDL_Scancode code, Key& key) {
    switch (code) {
    case SDL_SCANCODE_W: key = Key::W; return true;
    case SDL_SCANCODE_A: key = Key::A; return true;
    case SDL_SCANCODE_S: key = Key::S; return true;
    case SDL_SCANCODE_D: key = Key::D; return true;
    case SDL_SCANCODE_UP: key = Key::Up; return true;
    case SDL_SCANCODE_DOWN: key = Key::Down; return true;
    case SDL_SCANCODE_LEFT: key = Key::Left; return true;
    case SDL_SCANCODE_RIGHT: key = Key::Right; return true;
    case SDL_SCANCODE_SPACE: key = Key::Space; return true;
    case SDL_SCANCODE_Q: key = Key::Q; return true;
    case SDL_SCANCODE_E: key = Key::E; return true;
    case SDL_SCANCODE_C: key = Key::C; return true;
    case SDL_SCANCODE_R: key = Key::R; return true;
    case SDL_SCANCODE_ESCAPE:
    // The system's back key, as on Android, acts as Escape.
    case SDL_SCANCODE_AC_BACK: key = Key::Escape; return true;
    default: return false;
    }
}

bool onScreen(const SDL_TouchFingerEvent& finger) {
    return finger.touchId != SDL_MOUSE_TOUCHID && SDL_GetTouchDeviceType(finger.touchId) == SDL_TOUCH_DEVICE_DIRECT;
}

float stick(Sint16 v) {
    const float f = v / 32767.0f;
    // Raw 4000 gives 0.12 and becomes 0; raw 5000 gives 0.153 and passes unscaled. The clamp is
    // for raw -32768, which would come out just below -1.
    return std::abs(f) < 0.15f ? 0.0f : std::clamp(f, -1.0f, 1.0f); // dead zone
}

} // namespace

std::unique_ptr<WindowedBackend> WindowedBackend::create(Engine& engine, int widthPx, int heightPx, std::string& error) {
    // Made (or read from the cache) while the window and its context open.
    std::future<TextureSet> textures = std::async(std::launch::async, makeTextureSet, &engine.cache());
    WindowConfig config;
    config.widthPx = widthPx;
    config.heightPx = heightPx;
    WindowResult window = Window::create(config);
    // Returning early here still waits for the texture task: the destructor of a future from
    // std::async blocks until the task ends, so it does not outlive this call.
    if (!window.window) {
        error = window.error;
        return nullptr;
    }
    // Comes after the window, whose GLSL version it is given.
    RendererResult renderer = Renderer::create(window.window->glslVersion());
    if (!renderer.renderer) {
        error = renderer.error;
        return nullptr;
    }
    // Not fatal: the game starts without game controllers, and the log says so.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("input: no game controllers: ") + SDL_GetError());
    return std::unique_ptr<WindowedBackend>(
        new WindowedBackend(engine, std::move(window.window), std::move(renderer.renderer), std::move(textures)));
}

// The parameters are empty once moved from, so render_ and ui_ are built from the members. Members
// are initialized in the order the class declares them, so window_ and renderer_ must be declared
// before those two.
WindowedBackend::WindowedBackend(Engine& engine, std::unique_ptr<Window> window, std::unique_ptr<Renderer> renderer,
                                 std::future<TextureSet> textures)
    : engine_(engine), window_(std::move(window)), renderer_(std::move(renderer)),
      render_(*renderer_, std::move(textures), &engine.cache()), ui_(*window_, engine.assets()) {
    // Without sensors accelerometer_ stays empty, and handle ignores sensor events.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    // Takes the first accelerometer that opens; a failed open leaves the pointer empty, and the
    // search goes on.
    for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_.reset(SDL_SensorOpen(i));
    if (accelerometer_) Log::info(std::string("input: accelerometer '") + SDL_SensorGetName(accelerometer_.get()) + "'");
}

bool WindowedBackend::pumpEvents() {
    for (const SDL_Event& e : window_->pumpEvents()) handle(e);
    // Focus and size are passed on at each call, whether or not an event reported a change.
    engine_.input().setFocused(window_->hasFocus());
    engine_.input().setScreenSize(vec2(float(window_->widthPx()), float(window_->heightPx())));
    return !window_->quitRequested();
}

void WindowedBackend::handle(const SDL_Event& e) {
    Input& input = engine_.input();
    // SDL gives finger positions as fractions of the window, so they are multiplied by this: (0.5,
    // 0.5) in a 1280 by 720 window is (640, 360).
    const vec2 size(float(window_->widthPx()), float(window_->heightPx()));
    Key key;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Repeats are dropped, so a held key counts as one press. keyFor stands in the condition
        // because it fills in `key`.
        if (!e.key.repeat && keyFor(e.key.keysym.scancode, key)) input.setKey(key, e.type == SDL_KEYDOWN);
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F3) overlay_ = !overlay_;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL also reports touches as mouse events. They are skipped here and in the two cases
        // below, because the finger cases handle them and a tap would count twice.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) input.pointerDown(vec2(e.button.x, e.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) input.pointerUp(vec2(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) input.pointerMove(vec2(e.motion.x, e.motion.y));
        break;
    // The first finger is the pointer; the others can only hold buttons. Only a screen's
    // fingers count: a trackpad's and the mouse's own (SDL_HINT_MOUSE_TOUCH_EVENTS) already
    // move the pointer as mouse events.
    case SDL_FINGERDOWN:
        if (!onScreen(e.tfinger)) break;
        if (!pointerFinger_) {
            pointerFinger_ = e.tfinger.fingerId;
            input.pointerDown(vec2(e.tfinger.x, e.tfinger.y) * size, InputDevice::Touch);
        } else {
            input.touchDown(e.tfinger.fingerId, vec2(e.tfinger.x, e.tfinger.y) * size);
        }
        break;
    case SDL_FINGERMOTION:
        // An empty pointerFinger_ equals no finger id, so moves count only for the finger that is
        // the pointer now.
        if (onScreen(e.tfinger) && pointerFinger_ == e.tfinger.fingerId)
            input.pointerMove(vec2(e.tfinger.x, e.tfinger.y) * size, InputDevice::Touch);
        break;
    case SDL_FINGERUP:
        if (!onScreen(e.tfinger)) break;
        if (pointerFinger_ == e.tfinger.fingerId) {
            // Fingers still down do not take over as the pointer; the next one to touch the screen
            // does.
            pointerFinger_.reset();
            input.pointerUp(vec2(e.tfinger.x, e.tfinger.y) * size, InputDevice::Touch);
        } else {
            input.touchUp(e.tfinger.fingerId, vec2(e.tfinger.x, e.tfinger.y) * size);
        }
        break;
    // `which` is a device index in this event but an instance id in the controller events below,
    // hence the lookup by instance there.
    case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(e.cdevice.which); break;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        // The id sits in a different member of the event union for axis and button events.
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.type == SDL_CONTROLLERAXISMOTION ? e.caxis.which : e.cbutton.which);
        if (!pad) break;
        auto axis = [&](SDL_GameControllerAxis a) { return stick(SDL_GameControllerGetAxis(pad, a)); };
        // Any axis or button event sends the pad's whole current state, not just the change. SDL's
        // stick Y grows downwards, so it is negated to make up positive.
        input.setGamepad(vec2(axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)),
                         axis(SDL_CONTROLLER_AXIS_RIGHTX), std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT)),
                         std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)),
                         SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A) != 0);
        break;
    }
    case SDL_SENSORUPDATE:
        // Events from other sensors are ignored by comparing instance ids.
        if (accelerometer_ && e.sensor.which == SDL_SensorGetInstanceID(accelerometer_.get())) {
            const SDL_DisplayOrientation o = SDL_GetDisplayOrientation(0);
            // Sensor axes are fixed to the device, so the reading must be turned with the screen.
            // Portrait and an unknown orientation both count as no turn.
            const int quarterTurns = o == SDL_ORIENTATION_LANDSCAPE           ? 1
                                     : o == SDL_ORIENTATION_PORTRAIT_FLIPPED  ? 2
                                     : o == SDL_ORIENTATION_LANDSCAPE_FLIPPED ? 3
                                                                              : 0;
            input.setAcceleration(screenAcceleration(vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]), quarterTurns));
        }
        break;
    default: break;
    }
}

void WindowedBackend::sceneActivated(Scene&) { render_.forgetScene(); }

void WindowedBackend::drawOverlay() const {
    const float frameS = engine_.time().unscaledDeltaTime;
    char text[64];
    // A frame of 0.02 s shows as 50 fps. A frame time of 0 would divide by zero, so it shows as 0.
    std::snprintf(text, sizeof text, "%.0f fps, 3-D at %.0f%%", frameS > 0 ? 1 / frameS : 0.0,
                  render_.resolutionScale() * 100);
    ImGui::GetForegroundDrawList()->AddText(ImVec2(8, 8), IM_COL32(255, 255, 0, 255), text);
}

void WindowedBackend::present(Scene& scene) {
    const int w = window_->widthPx(), h = window_->heightPx();
    // Copied for each frame, so a changed setting takes effect with the next one drawn.
    render_.graphicsQuality = engine_.graphicsQuality();
    render_.stereo = engine_.stereo();
    render_.render(scene, w, h, engine_.time().deltaTime);
    // The overlay goes in as a callback because ImGui accepts drawing only while the UI's own
    // frame is open.
    if (overlay_) ui_.present(scene, engine_.input(), [this] { drawOverlay(); });
    else ui_.present(scene, engine_.input());
    if (!screenshotPath_.empty()) {
        // Must come before the swap, after which the content of the back buffer is undefined.
        screenshotError_ = saveScreenshot(screenshotPath_, w, h);
        if (screenshotError_.empty()) Log::info("screenshot: " + screenshotPath_);
        // Cleared on failure as well, so each request gets one attempt and the reason stays in
        // screenshotError_.
        screenshotPath_.clear();
    }
    window_->swap();
}

} // namespace cf
