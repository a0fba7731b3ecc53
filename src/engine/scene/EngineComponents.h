#pragma once

namespace cf {
class ComponentRegistry;
class Engine;
// The engine's own component types: widgets, renderers, lights, cameras, bodies, sounds (the
// sounds are handed the engine's audio and clips here). The engine registers them itself.
void registerEngineComponents(ComponentRegistry& registry, Engine& engine);
} // namespace cf
