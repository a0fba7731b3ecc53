#pragma once

namespace cf {

class Scene;

// An engine module that takes part in the frame (physics, audio, rendering). The loop calls
// the hooks in the order written in Engine::frame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // After the components' fixedUpdate: advance the module one physics tick.
    virtual void fixedStep(Scene&) {}
    // After the frame's fixed steps, before update; `stepFraction` (0..1) is how far the
    // frame's time has run into the next fixed step.
    virtual void beforeUpdate(Scene&, float /*stepFraction*/) {}
    // After lateUpdate: draw, mix, present.
    virtual void present(Scene&) {}
    // A scene has just become the active one (its objects are awake).
    virtual void sceneActivated(Scene&) {}
};

} // namespace cf
