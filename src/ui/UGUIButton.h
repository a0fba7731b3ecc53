#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace cf {

class Image;
class RectLayout;

// An on-screen button pinned to a point of the 3-D scene, shown only while a pivot's yaw
// lies inside a window of angles.
class UGUIButton : public Component {
public:
    ObjectRef targetTransform; // objects, so that a destroyed target cannot dangle
    ObjectRef worldTransform;
    RectLayout* rectTransform = nullptr;
    Image* image = nullptr;
    bool initialized = false;
    vec2 camRange{0}; // degrees: x the upper, y the lower bound of the visible yaw
    bool debug = false;

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void update() override;

    void Initialize() { initialized = targetTransform.get() != nullptr; }
    // The visibility rule on its own, for a yaw in [0, 360).
    static bool visibleAt(float yaw, vec2 camRange);

private:
    void followTarget();
};

} // namespace cf
