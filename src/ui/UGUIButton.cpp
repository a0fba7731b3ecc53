/*
 * Keeps a canvas rectangle over a point of the scene and switches its image by a pivot's yaw.
 * Until a target exists, update only retries Initialize; after that each frame moves the rectangle
 * first and then decides visibility.
 */
#include "ui/UGUIButton.h"

#include "engine/components/CameraComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"

#include <cmath>

namespace cf {
namespace {

// fmod keeps the sign of its input, so negative angles need one more turn: -30 becomes 330, and
// 725 becomes 5.
float normalisedDegrees(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}

} // namespace

void UGUIButton::configure(const Fields& f) {
    targetTransform = f.object("targetTransform");
    worldTransform = f.object("worldTransform");
    rectTransform = f.component<RectLayout>("rectTransform");
    image = f.component<Image>("image");
    camRange = f.getVec2("camRange", camRange);
    debug = f.getBool("debug", debug);
}

void UGUIButton::publishOperations(OperationTable& ops) {
    ops.add("Initialize", [this] { Initialize(); });
}

// With camRange (40, -30), yaw 20 passes the plain test and yaw 350 passes the wrapped one, as it
// is at least 330; yaw 100 fails both.
bool UGUIButton::visibleAt(float yaw, vec2 camRange) {
    bool visible = yaw <= camRange.x && yaw >= camRange.y;
    // A window below 0 wraps through 360.
    if (camRange.y < 0 && yaw >= camRange.y + 360) visible = true;
    return visible;
}

void UGUIButton::update() {
    // A target lost later also lands here, and Initialize then clears the flag until there is one
    // again.
    if (!initialized || !targetTransform) {
        Initialize();
        return;
    }
    followTarget();
    // Without a pivot the image keeps the state it had.
    if (!worldTransform) return;
    const float yaw = normalisedDegrees(worldTransform->transform().localEulerAngles().y);
    if (debug) Log::info("UGUIButton yaw " + std::to_string(yaw));
    // Only the image is switched, not the object, so this component goes on updating and can show
    // it again.
    if (image) image->setEnabled(visibleAt(yaw, camRange));
}

// The button's rectangle is anchored at the canvas's bottom-left corner: screen pixels map to
// canvas units through the canvas scale.
void UGUIButton::followTarget() {
    const CameraComponent* camera = CameraComponent::main(scene());
    const Canvas* canvas = gameObject().getComponentInParent<Canvas>();
    if (!camera || !canvas || !rectTransform) return;
    const vec2 screen = engine().input().screenSize();
    const auto pixel = camera->worldToScreenPoint(targetTransform->transform().position(), screen);
    // With no screen point for the target, the button stays where it last was.
    if (!pixel) return;
    const float scale = canvas->scaleFor(screen);
    rectTransform->anchorMin = rectTransform->anchorMax = vec2(0);
    // Pixel y counts down from the top and canvas y up from the bottom, hence the flip. On a
    // screen 720 high, pixel y 500 at scale 2 becomes 110.
    rectTransform->anchoredPosition = vec2(pixel->x, screen.y - pixel->y) / scale;
}

} // namespace cf
