#pragma once
#include <optional>
#include <vector>

namespace cf {

// One key of an editor-authored curve. Tangents are slopes (value per unit of time); an absent
// tangent means "straight towards the neighbouring key"; an infinite one holds the value (a step).
struct CurveKey {
    CurveKey() = default;
    CurveKey(float keyTime, float keyValue, std::optional<float> in = std::nullopt,
             std::optional<float> out = std::nullopt)
        : time(keyTime), value(keyValue), inTangent(in), outTangent(out) {}

    float time = 0;
    float value = 0;
    std::optional<float> inTangent;
    std::optional<float> outTangent;
};

// Cubic Hermite curve through its keys, flat (clamped) outside the key range.
class Curve {
public:
    Curve() = default;
    // Keys in any order; they are sorted by time.
    explicit Curve(std::vector<CurveKey> keys);

    // 0 for an empty curve.
    float evaluate(float time) const;
    const std::vector<CurveKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

private:
    std::vector<CurveKey> keys_;
};

} // namespace cf
