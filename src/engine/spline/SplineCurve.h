#pragma once
#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

namespace cf {

// A smooth curve through points in order: centripetal Catmull-Rom (knots spaced by the
// square root of the chord, so a span never cusps or loops between close and far nodes),
// written per span as a cubic Hermite. Its velocity over the knot parameter is continuous
// at every inner point, so the tangent does not jump at a node. The ends run straight at
// their chord. Points closer than 1 mm to the one before them are dropped: a node placed
// on top of another adds no span.
class SplineCurve {
  public:
    explicit SplineCurve(std::vector<glm::vec3> points);

    // Spans between the kept points; 0 when fewer than two distinct points remain.
    std::size_t spanCount() const { return spans_.size(); }
    // u runs 0..1 over a span.
    glm::vec3 point(std::size_t span, float u) const;
    // dp/du over a span.
    glm::vec3 velocity(std::size_t span, float u) const;
    // The span's knot interval: dp/dt = velocity / knotInterval.
    float knotInterval(std::size_t span) const { return spans_[span].knotInterval; }

    float length() const; // arc length, m

    struct Sample {
        glm::vec3 position{0};
        glm::vec3 tangent{0, 0, 1}; // unit
    };
    // The point `distanceM` along the curve from its start (clamped to 0..length).
    Sample atDistance(float distanceM) const;

  private:
    struct Span {
        glm::vec3 p0, m0, p1, m1; // Hermite ends and their tangents over u
        float knotInterval = 1;
        std::vector<float> arcAt; // arc length from the curve's start at evenly spaced u
    };
    std::vector<Span> spans_;
};

} // namespace cf
