#include "world/SimpleDestroy.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"

namespace cf {

void SimpleDestroy::configure(const Fields& f) {
    Chance = f.getInt("Chance", Chance);
    DestroyChildrens = f.getBool("DestroyChildrens", DestroyChildrens);
    LeaveCount = f.getInt("LeaveCount", LeaveCount);
    if (LeaveCount < 0) f.fail("LeaveCount", "must not be negative");
}

void SimpleDestroy::start() {
    if (DestroyChildrens) {
        startRoutine(thinChildren());
        return;
    }
    i = engine().random().randomInt(0, 100);
    if (Chance < i) scene().destroy(&gameObject());
}

Routine SimpleDestroy::thinChildren() {
    const int removals = static_cast<int>(transform().children().size()) - LeaveCount;
    for (int k = 0; k < removals; ++k) {
        const auto& children = transform().children();
        if (children.empty()) co_return; // something else took them
        i = engine().random().randomInt(0, static_cast<int>(children.size()));
        scene().destroy(&children[static_cast<size_t>(i)]->gameObject());
        // A removal takes effect at the end of the frame, after end-of-frame routines run:
        // the next draw waits for the next frame so that it counts only the children left.
        co_await nextFrame();
    }
}

} // namespace cf
