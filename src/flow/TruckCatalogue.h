#pragma once
#include <string>
#include <vector>

namespace cf {

class Prefab;
class TruckManager;

// The trucks a player can buy, in garage order. Positions are places in this list; ids are
// what saves and selections store.
struct TruckCatalogue {
    std::vector<const Prefab*> trucks;

    int size() const { return static_cast<int>(trucks.size()); }
    // The identity of the truck at `position`, or null off the list.
    TruckManager* at(int position) const;
    // The position of the truck with `truckId`, or -1.
    int positionOf(int truckId) const;
    // The name of the truck with `truckId`, or empty.
    std::string nameOf(int truckId) const;
};

} // namespace cf
