#pragma once
#include "engine/math/MathUtil.h"
#include "engine/core/GameObject.h"
#include "engine/ui/PlanPicture.h"
#include "engine/ui/Widgets.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cf {

class Assets;
class Input;
class Scene;
class Window;
struct PlacedCanvas;
struct PlanMap;

// Draws the scene's canvases with Dear ImGui and turns pointer input into presses, drags
// and clicks on its controls. Touch and mouse arrive alike, as the one pointer of Input.
class UiDrawer {
public:
    // `assets` gives the plan pictures their templates.
    UiDrawer(Window& window, Assets& assets) : window_(window), assets_(assets) {}

    // Between Window::beginUiFrame and endUiFrame.
    void draw(Scene& scene, Input& input);

    // One whole UI frame. When nothing has changed since the last one (no pointer, key or
    // text input, every widget where it was and looking as it did), the last frame's draw
    // data is shown again and no new ImGui frame is made: building one costs more than the
    // check. `extra` draws over the canvases and always makes a new frame.
    void present(Scene& scene, Input& input, const std::function<void()>& extra = {});

    // What a frame's canvases show: every value the drawing reads, in drawing order. The maps
    // are held, so that a new map can never take the address of the one drawn before.
    struct Look {
        std::string values;
        std::vector<std::shared_ptr<const PlanMap>> plans;
        bool operator==(const Look&) const = default;
    };

private:
    // `seen`: the canvases as laid out at the frame's start.
    void draw(Scene& scene, Input& input, const std::vector<PlacedCanvas>& seen);
    bool unchanged(Scene& scene, const Input& input, const std::vector<PlacedCanvas>& seen) const;
    vec2 windowSize() const;

    // Each takes the canvases as laid out at the frame's start.
    // True when a press landed on a control.
    bool handlePointer(Scene& scene, Input& input, const std::vector<PlacedCanvas>& layout);
    // Scroll views follow a drag that starts on them (and not on a control) and the wheel.
    void handleScrolling(Input& input, bool pressUsed, const std::vector<PlacedCanvas>& layout);
    // Further fingers only press and release buttons: gas and steering held together.
    void handleTouches(Input& input, const std::vector<PlacedCanvas>& layout);

    Window& window_;
    Assets& assets_;
    Component* grabbed_ = nullptr; // the control under the finger since it went down
    ObjectRef grabbedObject_;
    UiRect grabbedRect_; // window pixels, when it went down
    std::map<int64_t, ObjectRef> touchedButtons_; // by finger
    PlanPictures plans_;
    ObjectRef scrolled_; // the scroll view being dragged
    float scrollFrom_ = 0;
    Look lastLook_; // of the last frame drawn, while its draw data can be shown again
    bool lastFrameReusable_ = false;
};

} // namespace cf
