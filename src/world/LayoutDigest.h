#pragma once
#include "engine/math/MathUtil.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cf {

// A fingerprint of a generated layout: every placed piece's name and position, rounded to
// centimetres, in creation order. Two builds of the same seed agree exactly, on any machine,
// since it hashes whole centimetres rather than floats (64-bit FNV-1a).
class LayoutDigest {
public:
    void add(std::string_view pieceName, const vec3& position);
    void clear() { *this = LayoutDigest{}; }

    std::uint64_t value() const { return hash_; }
    // Sixteen hex digits, for reports and golden values.
    std::string text() const;
    int pieces() const { return pieces_; }

private:
    void mix(std::uint8_t byte);

    std::uint64_t hash_ = 14695981039346656037ull;
    int pieces_ = 0;
};

} // namespace cf
