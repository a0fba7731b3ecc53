/*
 * Builds a render camera from the object's transform and the lens fields on every call, so nothing
 * needs refreshing after a move. The two screen conversions are inverses of each other and take
 * the aspect ratio from the screen size, whose height must not be zero.
 */
#include "engine/components/CameraComponent.h"

#include "engine/core/Fields.h"
#include "engine/core/Scene.h"

namespace cf {

void CameraComponent::configure(const Fields& f) {
    fieldOfView = f.getFloat("fieldOfView", fieldOfView);
    nearClip = f.getFloat("near", nearClip);
    farClip = f.getFloat("far", farClip);
}

CameraComponent* CameraComponent::main(const Scene& scene) { return scene.first<CameraComponent>(); }

Camera CameraComponent::camera() const {
    Camera c;
    c.positionM = transform().position();
    c.rotation = transform().rotation();
    c.fovYDegrees = fieldOfView;
    c.nearM = nearClip;
    c.farM = farClip;
    return c;
}

Ray CameraComponent::screenPointToRay(vec2 pixel, vec2 screenSize) const {
    const Camera c = camera();
    const glm::mat4 inverse = glm::inverse(c.projection(screenSize.x / screenSize.y) * c.view());
    // Pixels run down and device coordinates run up, so y is flipped: on an 800 by 600 screen,
    // pixel (200, 150) becomes (-0.5, 0.5).
    const vec2 ndc(2 * pixel.x / screenSize.x - 1, 1 - 2 * pixel.y / screenSize.y);
    const glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1, 1);
    const glm::vec4 farPoint = inverse * glm::vec4(ndc, 1, 1);
    // The ray starts at this unprojected point, not at the camera's own position.
    const vec3 from = vec3(nearPoint) / nearPoint.w;
    const vec3 to = vec3(farPoint) / farPoint.w;
    return {from, glm::normalize(to - from)};
}

std::optional<vec2> CameraComponent::worldToScreenPoint(const vec3& world, vec2 screenSize) const {
    const Camera c = camera();
    const glm::vec4 clip = c.projection(screenSize.x / screenSize.y) * c.view() * glm::vec4(world, 1);
    // Dividing by a negative w would mirror a point behind the camera onto the screen, and zero
    // cannot be divided by.
    if (clip.w <= 0) return std::nullopt;
    const vec2 ndc = vec2(clip) / clip.w;
    return vec2((ndc.x + 1) * 0.5f * screenSize.x, (1 - ndc.y) * 0.5f * screenSize.y);
}

} // namespace cf
