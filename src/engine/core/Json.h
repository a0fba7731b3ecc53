#pragma once
// Private to the engine's data loading; keep it out of widely included headers.
#include <nlohmann/json.hpp>

namespace cf {
// Ordered, so that objects and components keep the order the data gives them.
using Json = nlohmann::ordered_json;
} // namespace cf
