/*
 * Keeps a pointer to the run in a scene extension, so code holding only the scene can reach it.
 */
#include "common/RunContract.h"

namespace cf {
namespace {

struct RunSlot : SceneExtension {
    explicit RunSlot(Scene&) {}
    RunContract* run = nullptr;
};

} // namespace

RunContract* RunContract::of(const Scene& scene) {
    const RunSlot* slot = scene.findExtension<RunSlot>();
    // A missing slot and a slot holding null both mean no run.
    return slot ? slot->run : nullptr;
}

void RunContract::attach(Scene& scene, RunContract* run) { scene.extension<RunSlot>().run = run; }

} // namespace cf
