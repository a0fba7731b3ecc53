#pragma once
#include "engine/core/Component.h"

#include <vector>

namespace cf {

class MeshRenderer;
class PointLightComponent;

// Windows and lamps that come on after dark: below `darkBelow` sun intensity, the meshes
// tagged "Light" under this object glow, and the PointLights under it switch on.
class NightLights : public Component {
public:
    vec4 emission{1, 0.85f, 0.6f, 1}; // glow of a lit window or lamp head
    float darkBelow = 0.5f;           // sun intensity under which it is night

    void configure(const Fields& f) override;
    void start() override;
    void lateUpdate() override;

private:
    void apply(bool dark);

    std::vector<MeshRenderer*> panes_;
    std::vector<PointLightComponent*> lamps_;
    bool applied_ = false;
    bool dark_ = false;
};

} // namespace cf
