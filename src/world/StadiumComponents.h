#pragma once

namespace cf {

class ComponentRegistry;

// The floor and prop components of the procedural stadium, by the names templates use.
void registerStadiumComponents(ComponentRegistry& registry);

} // namespace cf
