#pragma once
#include "engine/components/Environment.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace cf {

// A scene's own render settings: whether its fog is drawn at all, and how fast it thickens.
// The weather only colours the fog; the settings screen may switch it off.
class RenderSettings : public Component {
public:
    bool fog = true;
    float fogDensity = 0.012f; // per metre, exponential squared

    void configure(const Fields& f) override {
        fog = f.getBool("fog", fog);
        fogDensity = f.getFloat("fogDensity", fogDensity);
    }
    void awake() override { apply(); }
    void apply() {
        Fog& f = scene().extension<SceneEnvironment>().fog;
        f.enabled = fog;
        f.densityPerM = fogDensity;
    }
};

} // namespace cf
