#pragma once

namespace cf {
class ComponentRegistry;
// Every component type of the game, by the name scene and template data use.
void registerGameComponents(ComponentRegistry& registry);
} // namespace cf
