#pragma once
#include <array>
#include <cstdint>

namespace cf {

// The game's random source: xorshift128 with a fixed seeding chain, so a seed gives the same
// numbers on every platform and build (no std:: engines or distributions, whose output the
// standard leaves to each library).
class Random {
public:
    using State = std::array<uint32_t, 4>;

    Random() { seed(0); }
    explicit Random(int32_t seedValue) { seed(seedValue); }

    void seed(int32_t seedValue);
    uint32_t nextU32();

    // A whole number from a to b-1; randomInt(a, a) == a; b is never returned.
    // With b < a the range flips to b+1 .. a.
    int randomInt(int a, int b);
    // A float from a to b with both ends reachable.
    float randomFloat(float a, float b);

    // The mappings randomInt and randomFloat apply to raw draws, exposed so that their ends
    // can be checked without hunting for a seed. raw23 uses its low 23 bits only.
    static int mapInt(uint32_t raw, int a, int b);
    static float mapFloat(uint32_t raw23, float a, float b);

    // 2-D gradient noise in 0..1; 0.5 at every integer lattice point. Independent of any
    // generator state: the same (x, y) always gives the same value.
    static float perlin(float x, float y);

    const State& state() const { return state_; }
    // An all-zero state would only ever produce zeros; it is replaced by seed(0)'s state.
    void setState(const State& state);

private:
    State state_{};
};

} // namespace cf
