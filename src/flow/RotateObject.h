#pragma once
#include "engine/core/Component.h"

namespace cf {

class Rigidbody;

// Drag a finger or the mouse over the object to spin `rb`; the spin goes on while the finger
// rests, until it lifts.
class RotateObject : public Component {
public:
    float force = 10;
    Rigidbody* rb = nullptr;
    bool isDragging = false;
    vec3 direction{0};

    void configure(const Fields& f) override;
    void update() override;
    void fixedUpdate() override;

    // A new drag starts still: the last drag's direction must not spin the stand.
    void beginDrag() {
        isDragging = true;
        direction = vec3(0);
    }
    void drag(vec2 mouseDelta) { direction = vec3(mouseDelta.y, -mouseDelta.x, 0); }
    void endDrag() { isDragging = false; }

private:
    bool pointerIsOverObject(vec2 pixel) const;
};

} // namespace cf
