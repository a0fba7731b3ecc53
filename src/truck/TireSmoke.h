#pragma once
#include "engine/core/Component.h"

namespace cf {

class ParticleSystemComponent;

// The smoke a sliding tyre gives off: the particle system on the same object, stopped until
// the wheel skids hard.
class TireSmoke : public Component {
public:
    void awake() override;
    void playSmoke();
    void stopSmoke();
    bool smoking() const;

private:
    ParticleSystemComponent* smoke = nullptr;
};

} // namespace cf
