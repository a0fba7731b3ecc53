/*
 * Gathers the panes and lamps below the object once at start, then compares the sun with the
 * threshold each frame and touches them only when day turns to night or back.
 */
#include "world/NightLights.h"

#include "engine/components/Environment.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/PointLightComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace cf {
namespace {

// Looks at descendants only: a mesh or lamp on the starting object itself is not gathered.
void gather(Transform& t, std::vector<MeshRenderer*>& panes, std::vector<PointLightComponent*>& lamps) {
    for (Transform* child : t.children()) {
        GameObject& o = child->gameObject();
        if (auto* lamp = o.getComponent<PointLightComponent>()) lamps.push_back(lamp);
        if (auto* r = o.getComponent<MeshRenderer>(); r && o.tag == "Light") panes.push_back(r);
        gather(*child, panes, lamps);
    }
}

} // namespace

void NightLights::configure(const Fields& f) {
    emission = f.getColor("emission", emission);
    darkBelow = f.getFloat("darkBelow", darkBelow);
}

void NightLights::start() { gather(transform(), panes_, lamps_); }

void NightLights::lateUpdate() {
    const auto* env = scene().findExtension<SceneEnvironment>();
    // A scene without an environment counts as day.
    const bool dark = env && env->sun.intensity < darkBelow;
    // `applied_` forces the first pass through, so the lights are set even when it is day from the
    // start.
    if (applied_ && dark == dark_) return;
    apply(dark);
}

void NightLights::apply(bool dark) {
    for (MeshRenderer* pane : panes_)
        for (Material& m : pane->materials) m.emission = dark ? emission : vec4(0);
    for (PointLightComponent* lamp : lamps_) lamp->setEnabled(dark);
    applied_ = true;
    dark_ = dark;
}

} // namespace cf
