/*
 * Applies a truck's configured looks to its mesh renderers: tread, rim and two paint colours on
 * the wheels, one colour on the bars. configure only reads and checks the values; initialize
 * writes them to the renderers and so has to come after it. Colours and wheels are matched by
 * index.
 */
#include "truck/TruckManager.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/components/MeshRenderer.h"

namespace cf {

void TruckManager::configure(const Fields& f) {
    wheelPrimaryColor = f.getColors("wheelPrimaryColor");
    wheelSecondaryColor = f.getColors("wheelSecondaryColor");
    barsColor = f.getColor("barsColor", barsColor);
    tyreLugCount = f.getInt("tyreLugCount", tyreLugCount);
    tyreLugDepth = f.getFloat("tyreLugDepth", tyreLugDepth);
    rimSize = f.getFloat("rimSize", rimSize);
    // Zero passes all three checks because initialize takes it as "leave the mesh's own value".
    if (tyreLugCount < 0 || tyreLugDepth < 0 || tyreLugDepth > 0.5f || rimSize < 0 || rimSize > 1)
        f.fail("tyreLugCount", "tyre lugs must be 0 or more, their depth 0 to 0.5 and the rim 0 to 1 of the radius");
    for (MeshRenderer* r : f.components<MeshRenderer>("wheelRenderers")) wheelRenderers.emplace_back(r);
    barsRenderer = f.component<MeshRenderer>("barsRenderer");
    body = f.object("body");
    price = f.getFloat("price", price);
    id = f.getInt("id", id);
}

void TruckManager::initialize() {
    for (size_t i = 0; i < wheelRenderers.size(); ++i) {
        MeshRenderer* wheel = wheelRenderers[i].get();
        // A missing renderer is skipped but keeps its index, so later wheels still get their own
        // colours.
        if (!wheel) continue;
        if (tyreLugCount > 0) wheel->shape.lugCount = tyreLugCount;
        if (tyreLugDepth > 0) wheel->shape.lugDepth = tyreLugDepth;
        if (rimSize > 0) wheel->shape.rimSize = rimSize;
        // Paint goes to slots 1 and 2, so three materials are needed. The tread and rim above are
        // already set by then and stay.
        if (wheel->materials.size() < 3) {
            Log::warning("truck " + std::to_string(id) + ": wheel renderer " + std::to_string(i) +
                         " lacks material slots 1 and 2 for its paint");
            continue;
        }
        // A colour list shorter than the wheel list leaves the remaining wheels with the colour
        // they have.
        if (i < wheelPrimaryColor.size()) wheel->materials[1].setColor("_Color", wheelPrimaryColor[i]);
        if (i < wheelSecondaryColor.size()) wheel->materials[2].setColor("_Color", wheelSecondaryColor[i]);
    }
    if (MeshRenderer* bars = barsRenderer.get(); bars && !bars->materials.empty())
        bars->materials[0].setColor("_Color", barsColor);
}

} // namespace cf
