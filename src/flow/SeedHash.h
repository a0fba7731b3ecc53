#pragma once
#include <cstdint>
#include <string_view>

namespace cf {

// The 32-bit hash of a seed text, over its UTF-16 code units: two 5381-seeded accumulators
// take the units alternately; the result is a + b * 1566083941, modulo 2^32, as signed.
int32_t seedHash(std::string_view utf8);

} // namespace cf
