#pragma once
// Private to cf_storage: keeps nlohmann/json out of the public headers.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cf::storage_detail {

// JSON with float as its number type: floats are written as their own shortest text (0.1,
// not 0.10000000149011612) and parsed straight to float, never rounded twice through double.
using FloatJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

} // namespace cf::storage_detail
