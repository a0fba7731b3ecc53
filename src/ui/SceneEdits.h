#pragma once
// Small null-safe edits of the scene's objects and labels: the data may leave any reference
// out of a scene that has no use for it.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"

#include <string>

namespace cf {

inline void show(const ObjectRef& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

inline void setText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->setText(text);
}

} // namespace cf
