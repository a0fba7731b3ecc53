/*
 * Evaluates a curve through timed keys by cubic Hermite interpolation; the constructor's sorting
 * is what lets evaluate() find its segment by binary search.
 */
#include "engine/audio/Curve.h"

#include <algorithm>
#include <cmath>

namespace cf {

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    // Keys with equal times keep their given order and form a jump: the curve approaches the first
    // and continues from the last.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

float Curve::evaluate(float time) const {
    if (keys_.empty()) {
        return 0;
    }
    if (!(time > keys_.front().time)) { // also catches NaN
        return keys_.front().value;
    }
    if (time >= keys_.back().time) {
        return keys_.back().value;
    }
    // The checks above put time strictly inside the key range, so both neighbours exist and span
    // is above zero.
    const auto after = std::upper_bound(keys_.begin(), keys_.end(), time,
                                        [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& k0 = *(after - 1);
    const CurveKey& k1 = *after;
    const float span = k1.time - k0.time;
    const float secant = (k1.value - k0.value) / span;
    const float m0 = k0.outTangent.value_or(secant);
    const float m1 = k1.inTangent.value_or(secant);
    if (!std::isfinite(m0) || !std::isfinite(m1)) {
        return k0.value;
    }
    const float s = (time - k0.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Keys (0, 0) and (1, 10) without tangents have slope 10; at s = 0.5 the sum is 0 + 1.25 + 5 -
    // 1.25 = 5, on the straight line.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * span * m0 + h01 * k1.value + h11 * span * m1;
}

} // namespace cf
