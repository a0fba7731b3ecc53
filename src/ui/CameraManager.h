#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace cf {

// The truck's follow cameras on its "CAMERAS" child.
class CameraManager : public Component {
public:
    // Switches every camera of the truck off, so another view can take the screen.
    void deactivateAll() {
        for (Transform* child : transform().children()) child->gameObject().setActive(false);
    }
};

} // namespace cf
