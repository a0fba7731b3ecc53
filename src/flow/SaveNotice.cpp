/*
 * Switches on the scene's notice object by name, or logs an error when there is none.
 */
#include "flow/SaveNotice.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace cf {

void showSaveFailedNotice(Scene& scene) {
    if (GameObject* notice = scene.findAny("SaveNotice")) notice->setActive(true);
    else Log::error("wallet: a change could not be saved, and this scene has no SaveNotice to say so");
}

} // namespace cf
