/*
 * Makes the stadium's floor and prop component types known to the registry, each under the name
 * that templates use, so those names must stay in step.
 */
#include "world/StadiumComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "world/ElementInitializer.h"
#include "world/SelfDestruct.h"
#include "world/SmashBlock.h"
#include "world/StadiumTerrainGenerator.h"
#include "world/UvChanger.h"

namespace cf {

void registerStadiumComponents(ComponentRegistry& r) {
    r.add<StadiumTerrainGenerator>("StadiumTerrainGenerator");
    r.add<SmashBlock>("SmashBlock");
    r.add<ElementInitializer>("ElementInitializer");
    r.add<UvChanger>("UvChanger");
    r.add<SelfDestruct>("SelfDestruct");
}

} // namespace cf
