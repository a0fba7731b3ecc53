#pragma once
#include "engine/core/Component.h"
#include "engine/render/Camera.h"

#include <optional>

namespace cf {

class Scene;

struct Ray {
    vec3 origin{0};
    vec3 direction{0, 0, 1}; // unit
};

// A camera on an object. The first enabled one in the scene draws the frame.
class CameraComponent : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f, farClip = 1000; // metres

    void configure(const Fields& f) override;

    // The camera that draws the frame, if any.
    static CameraComponent* main(const Scene& scene);
    Camera camera() const;
    // Screen pixels have their origin at the top left, as pointer positions do.
    Ray screenPointToRay(vec2 pixel, vec2 screenSize) const;
    // Nothing for points behind the camera.
    std::optional<vec2> worldToScreenPoint(const vec3& world, vec2 screenSize) const;
};

} // namespace cf
