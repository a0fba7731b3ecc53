#pragma once

namespace cf {
class ComponentRegistry;
// The engine's own component types: widgets, renderers, lights, cameras, bodies.
void registerEngineComponents(ComponentRegistry& registry);
} // namespace cf
