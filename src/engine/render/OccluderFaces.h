#pragma once
// The camera-facing sides of solid boxes (a city's walls), as hiding volumes: an item that
// lies wholly behind one of them cannot show, so the lit pass skips it and its vertex work.
#include <glm/glm.hpp>

#include <array>
#include <vector>

namespace cf {

struct Bounds;

class OccluderFaces {
public:
    void clear() { faces_.clear(); }
    // Adds the sides of the box `bounds` placed by `model` that face `eye` and lie wholly
    // beyond the near plane (a clipped side hides nothing where it is cut away).
    void addBox(const Bounds& bounds, const glm::mat4& model, const glm::vec3& eye, const glm::vec3& forward,
                float nearM);
    // Whether every line of sight from the eye to the sphere crosses one side first.
    bool hides(const glm::vec3& centre, float radius) const;

private:
    // The side's plane and the four planes through the eye and its edges, facing inwards.
    using Face = std::array<glm::vec4, 5>;
    void addFace(const std::array<glm::vec3, 4>& corners, const glm::vec3& boxCentre, const glm::vec3& eye,
                 const glm::vec3& forward, float nearM);

    std::vector<Face> faces_;
};

} // namespace cf
