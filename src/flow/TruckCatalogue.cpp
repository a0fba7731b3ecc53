/*
 * Finds trucks by list position or by id; id lookups scan the list and compare the id in each
 * prefab's TruckManager.
 */
#include "flow/TruckCatalogue.h"

#include "engine/core/Assets.h"
#include "truck/TruckManager.h"

namespace cf {

TruckManager* TruckCatalogue::at(int position) const {
    if (position < 0 || position >= size()) return nullptr;
    return trucks[static_cast<size_t>(position)]->asset().getComponent<TruckManager>();
}

int TruckCatalogue::positionOf(int truckId) const {
    // A prefab without a TruckManager is passed over, and the first match wins.
    for (int i = 0; i < size(); ++i)
        if (TruckManager* t = at(i); t && t->id == truckId) return i;
    return -1;
}

std::string TruckCatalogue::nameOf(int truckId) const {
    const int position = positionOf(truckId);
    return position >= 0 ? trucks[static_cast<size_t>(position)]->name() : std::string();
}

} // namespace cf
