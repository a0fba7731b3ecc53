#include "world/NightLights.h"

#include "engine/components/Environment.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/PointLightComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <cmath>
#include <cstdint>

namespace cf {
namespace {

// 0..1 from a place, the same from run to run: its decimetres, each through an integer mix
// (the finaliser of MurmurHash3), so that windows one floor apart differ.
float placeHash(const vec3& p) {
    uint32_t h = 0;
    for (const float v : {p.x, p.y, p.z}) {
        h ^= static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 10))) * 0x9e3779b1u;
        h ^= h >> 16;
        h *= 0x85ebca6bu;
        h ^= h >> 13;
        h *= 0xc2b2ae35u;
        h ^= h >> 16;
    }
    return static_cast<float>(h % 1000u) / 1000.0f;
}

void gather(Transform& t, float share, std::vector<MeshRenderer*>& panes, std::vector<GameObject*>& lamps) {
    for (Transform* child : t.children()) {
        GameObject& o = child->gameObject();
        if (o.getComponent<PointLightComponent>()) lamps.push_back(&o);
        if (auto* r = o.getComponent<MeshRenderer>(); r && o.tag == "Light" && placeHash(child->position()) < share)
            panes.push_back(r);
        gather(*child, share, panes, lamps);
    }
}

} // namespace

void NightLights::configure(const Fields& f) {
    emission = f.getColor("emission", emission);
    litShare = f.getFloat("litShare", litShare);
    if (litShare < 0 || litShare > 1) f.fail("litShare", "must be 0..1");
    darkBelow = f.getFloat("darkBelow", darkBelow);
}

void NightLights::start() { gather(transform(), litShare, panes_, lamps_); }

void NightLights::lateUpdate() {
    const auto* env = scene().findExtension<SceneEnvironment>();
    const bool dark = env && env->sun.intensity < darkBelow;
    if (applied_ && dark == dark_) return;
    apply(dark);
}

void NightLights::apply(bool dark) {
    for (MeshRenderer* pane : panes_)
        for (Material& m : pane->materials) m.emission = dark ? emission : vec4(0);
    for (GameObject* lamp : lamps_) lamp->setActive(dark);
    applied_ = true;
    dark_ = dark;
}

} // namespace cf
