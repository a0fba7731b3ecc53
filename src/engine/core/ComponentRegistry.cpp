/*
 * Builds components from a type name by calling the factory stored under it; adding a name again
 * replaces its earlier factory, and an unknown name yields nullptr.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

namespace cf {

void ComponentRegistry::add(std::string typeName, Factory factory) {
    factories_[std::move(typeName)] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view typeName) const {
    auto it = factories_.find(typeName);
    return it == factories_.end() ? nullptr : it->second();
}

bool ComponentRegistry::has(std::string_view typeName) const {
    return factories_.find(typeName) != factories_.end();
}

} // namespace cf
