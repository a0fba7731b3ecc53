#pragma once
// Private to the engine's data loading; keep it out of widely included headers.
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace cf {
// Ordered, so that objects and components keep the order the data gives them.
using Json = nlohmann::ordered_json;

// Numbers that data may give: 1e39 is a valid JSON number but infinity as a float, and 3e9
// wraps as an int; both are refused rather than let into physics or an index.
inline bool isFloatValue(const Json& v) {
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}
inline bool isIntValue(const Json& v) {
    return v.is_number_integer() && v.get<double>() >= std::numeric_limits<int>::min() &&
           v.get<double>() <= std::numeric_limits<int>::max();
}
} // namespace cf
