#include "truck/TruckManager.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/components/MeshRenderer.h"

namespace cf {

void TruckManager::configure(const Fields& f) {
    wheelPrimaryColor = f.getColors("wheelPrimaryColor");
    wheelSecondaryColor = f.getColors("wheelSecondaryColor");
    barsColor = f.getColor("barsColor", barsColor);
    for (MeshRenderer* r : f.components<MeshRenderer>("wheelRenderers")) wheelRenderers.emplace_back(r);
    barsRenderer = f.component<MeshRenderer>("barsRenderer");
    body = f.object("body");
    price = f.getFloat("price", price);
    id = f.getInt("id", id);
}

void TruckManager::initialize() {
    for (size_t i = 0; i < wheelRenderers.size(); ++i) {
        MeshRenderer* wheel = wheelRenderers[i].get();
        if (!wheel) continue;
        if (wheel->materials.size() < 3) {
            Log::warning("truck " + std::to_string(id) + ": wheel renderer " + std::to_string(i) +
                         " lacks material slots 1 and 2 for its paint");
            continue;
        }
        if (i < wheelPrimaryColor.size()) wheel->materials[1].setColor("_Color", wheelPrimaryColor[i]);
        if (i < wheelSecondaryColor.size()) wheel->materials[2].setColor("_Color", wheelSecondaryColor[i]);
    }
    if (MeshRenderer* bars = barsRenderer.get(); bars && !bars->materials.empty())
        bars->materials[0].setColor("_Color", barsColor);
}

} // namespace cf
