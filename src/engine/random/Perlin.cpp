#include "engine/random/Random.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cf {
namespace {

// The lattice hash: 0..255 shuffled once by a private xorshift with a fixed seed, so the
// noise field never depends on the game's generator or its seed.
constexpr std::array<uint8_t, 512> makePermutation() {
    std::array<uint8_t, 256> p{};
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i);
    uint32_t x = 0x9E3779B9u, y = 0x243F6A88u, z = 0xB7E15162u, w = 0x85A308D3u;
    for (size_t i = p.size() - 1; i > 0; --i) {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        const size_t j = static_cast<size_t>((static_cast<uint64_t>(w) * (i + 1)) >> 32);
        const uint8_t swap = p[i];
        p[i] = p[j];
        p[j] = swap;
    }
    // Doubled so that p[p[x] + y] never needs wrapping.
    std::array<uint8_t, 512> doubled{};
    for (size_t i = 0; i < doubled.size(); ++i) doubled[i] = p[i & 255];
    return doubled;
}

constexpr std::array<uint8_t, 512> permutation = makePermutation();

// Quintic fade: zero first and second derivatives at the lattice keep the field smooth.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Eight gradients (axes and diagonals); with them the raw noise stays inside -1..1.
double gradient(uint8_t hash, double x, double y) {
    switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
    }
}

// Lattice cell (wrapped to the 256-cell period) and the offset inside it.
struct Cell {
    int index;
    double offset;
};

Cell cellOf(float v) {
    const double floorV = std::floor(static_cast<double>(v));
    const double wrapped = floorV - 256.0 * std::floor(floorV / 256.0);
    return {static_cast<int>(wrapped) & 255, static_cast<double>(v) - floorV};
}

} // namespace

float Random::perlin(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const Cell cx = cellOf(x);
    const Cell cy = cellOf(y);
    const auto& p = permutation;
    const uint8_t aa = p[p[cx.index] + cy.index];
    const uint8_t ab = p[p[cx.index] + cy.index + 1];
    const uint8_t ba = p[p[cx.index + 1] + cy.index];
    const uint8_t bb = p[p[cx.index + 1] + cy.index + 1];
    const double fx = cx.offset, fy = cy.offset;
    const double u = fade(fx), v = fade(fy);
    const double bottom = lerp(gradient(aa, fx, fy),
                               gradient(ba, fx - 1.0, fy), u);
    const double top = lerp(gradient(ab, fx, fy - 1.0),
                            gradient(bb, fx - 1.0, fy - 1.0), u);
    const double noise = lerp(bottom, top, v);
    return std::clamp(static_cast<float>(0.5 + 0.5 * noise), 0.0f, 1.0f);
}

} // namespace cf
