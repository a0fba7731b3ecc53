/*
 * Gives components access to their object's surroundings and turns changes of the enabled flag
 * into paired hooks. Before the object has awakened, or while it is inactive in the hierarchy,
 * setEnabled only records the change.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace cf {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled && object_) object_->scene_.startsPending_ = true;
    if (!object_ || !object_->awakened_ || !object_->activeInHierarchy()) return;
    if (enabled) {
        // Set before the hook, so an onEnable that disables its own component still gets the
        // matching onDisable.
        enableCalled_ = true;
        onEnable();
    } else if (enableCalled_) {
        enableCalled_ = false;
        onDisable();
    }
}

void Component::startRoutine(Routine routine) { scene().addRoutine(*this, std::move(routine)); }

void Component::stopAllRoutines() { scene().cancelRoutines(*this); }

} // namespace cf
