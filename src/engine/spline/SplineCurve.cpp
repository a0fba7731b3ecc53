/*
 * Builds a smooth curve through given points and finds positions on it by distance travelled. The
 * constructor drops repeated neighbours, derives a velocity at each remaining point and stores a
 * cubic Hermite span per pair, with a table of arc lengths running on from span to span. Lookups
 * by distance search those tables and then evaluate the span; fewer than two distinct points leave
 * no spans, a length of 0 and a default sample.
 */
#include "engine/spline/SplineCurve.h"

#include <algorithm>
#include <cmath>

namespace cf {
namespace {

// Points closer than this to the last kept one are dropped, which keeps knot intervals above zero
// for the divisions in knotVelocity.
constexpr float kSamePointM = 1e-3f;
constexpr float kArcStepM = 0.25f; // arc table resolution; the lookup is linear within a step

// The centripetal velocity over the knot parameter at `p` between `before` and `after`,
// with knot intervals dBefore (before..p) and dAfter (p..after).
glm::vec3 knotVelocity(const glm::vec3& before, const glm::vec3& p, const glm::vec3& after,
                       float dBefore, float dAfter) {
    return (p - before) / dBefore - (after - before) / (dBefore + dAfter) + (after - p) / dAfter;
}

glm::vec3 hermite(const glm::vec3& p0, const glm::vec3& m0, const glm::vec3& p1,
                  const glm::vec3& m1, float u) {
    const float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 +
           (u3 - u2) * m1;
}

// Derivative of hermite by u; the two must change together, as arc lengths and tangents come from
// here and positions from there.
glm::vec3 hermiteVelocity(const glm::vec3& p0, const glm::vec3& m0, const glm::vec3& p1,
                          const glm::vec3& m1, float u) {
    const float u2 = u * u;
    return (6 * u2 - 6 * u) * p0 + (3 * u2 - 4 * u + 1) * m0 + (-6 * u2 + 6 * u) * p1 +
           (3 * u2 - 2 * u) * m1;
}

} // namespace

SplineCurve::SplineCurve(std::vector<glm::vec3> input) {
    std::vector<glm::vec3> p;
    for (const glm::vec3& q : input)
        if (p.empty() || glm::distance(p.back(), q) >= kSamePointM) p.push_back(q);
    const std::size_t n = p.size();
    if (n < 2) return;
    // Mirrored points beyond the ends make each end's tangent its chord.
    p.insert(p.begin(), 2.0f * p[0] - p[1]);
    // The insert moved the input up by one, so p[n] is its last point and p[n - 1] the one before.
    p.push_back(2.0f * p[n] - p[n - 1]);
    std::vector<float> knot(p.size() - 1); // knot[i]: interval from p[i] to p[i + 1]
    // Square root of the chord: 4 m gives an interval of 2, 9 m gives 3.
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        knot[i] = std::sqrt(glm::distance(p[i], p[i + 1]));
    std::vector<glm::vec3> velocity(p.size()); // over the knot parameter, at p[1] .. p[n]
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
        velocity[i] = knotVelocity(p[i - 1], p[i], p[i + 1], knot[i - 1], knot[i]);

    float arc = 0;
    for (std::size_t i = 1; i < n; ++i) {
        Span s;
        s.knotInterval = knot[i];
        s.p0 = p[i];
        s.p1 = p[i + 1];
        // Velocities are per unit of knot; multiplying by the interval makes them per unit of u,
        // which runs 0..1 over the span.
        s.m0 = velocity[i] * knot[i];
        s.m1 = velocity[i + 1] * knot[i];
        // A 10 m chord gets 40 steps; a 1 m one would get 4 and is raised to 8.
        const int steps =
            std::clamp(static_cast<int>(std::ceil(glm::distance(s.p0, s.p1) / kArcStepM)), 8, 4096);
        s.arcAt.push_back(arc);
        // Three-point Gauss-Legendre per step: exact for the speed of a gentle cubic.
        constexpr float g = 0.7745966692f;
        constexpr float w0 = 8.0f / 18.0f, w1 = 5.0f / 18.0f;
        for (int k = 0; k < steps; ++k) {
            const float h = 1.0f / static_cast<float>(steps);
            const float mid = (static_cast<float>(k) + 0.5f) * h;
            const auto speed = [&](float u) {
                return glm::length(hermiteVelocity(s.p0, s.m0, s.p1, s.m1, u));
            };
            arc += h *
                   (w0 * speed(mid) + w1 * (speed(mid - 0.5f * g * h) + speed(mid + 0.5f * g * h)));
            s.arcAt.push_back(arc);
        }
        spans_.push_back(std::move(s));
    }
}

glm::vec3 SplineCurve::point(std::size_t span, float u) const {
    const Span& s = spans_[span];
    return hermite(s.p0, s.m0, s.p1, s.m1, u);
}

glm::vec3 SplineCurve::velocity(std::size_t span, float u) const {
    const Span& s = spans_[span];
    return hermiteVelocity(s.p0, s.m0, s.p1, s.m1, u);
}

float SplineCurve::length() const {
    return spans_.empty() ? 0.0f : spans_.back().arcAt.back();
}

SplineCurve::Sample SplineCurve::atDistance(float distanceM) const {
    if (spans_.empty()) return {};
    const float s = std::clamp(distanceM, 0.0f, length());
    // Picks the first span whose end reaches s, so a distance exactly on a joint belongs to the
    // earlier span.
    const auto spanIt =
        std::lower_bound(spans_.begin(), spans_.end(), s,
                         [](const Span& span, float d) { return span.arcAt.back() < d; });
    const std::size_t span = spanIt == spans_.end()
                                 ? spans_.size() - 1
                                 : static_cast<std::size_t>(spanIt - spans_.begin());
    const std::vector<float>& arc = spans_[span].arcAt;
    // The clamp keeps entries k - 1 and k both inside the table, also at the curve's end, where no
    // entry lies beyond s.
    const std::size_t k = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::upper_bound(arc.begin(), arc.end(), s) - arc.begin()), 1,
        arc.size() - 1);
    const float stepLength = arc[k] - arc[k - 1];
    const float within = stepLength > 0 ? (s - arc[k - 1]) / stepLength : 0.0f;
    // With 40 steps, k 3 and within 0.5, u is 2.5 / 40 = 0.0625.
    const float u = (static_cast<float>(k - 1) + within) / static_cast<float>(arc.size() - 1);
    const glm::vec3 v = velocity(span, u);
    const float speed = glm::length(v);
    return {point(span, u),
            speed > 1e-6f ? v / speed : glm::normalize(spans_[span].p1 - spans_[span].p0)};
}

} // namespace cf
