#include "engine/random/Random.h"

#include <algorithm>
#include <cassert>

namespace cf {

void Random::seed(int32_t seedValue) {
    state_[0] = static_cast<uint32_t>(seedValue);
    for (size_t i = 1; i < state_.size(); ++i) {
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + 1u;
    }
    // A zero first word makes the second one 1, so the chain never yields the all-zero state.
    assert(state_ != State{});
}

void Random::setState(const State& state) {
    if (state == State{}) {
        seed(0);
        return;
    }
    state_ = state;
}

uint32_t Random::nextU32() {
    uint32_t t = state_[0] ^ (state_[0] << 11);
    state_[0] = state_[1];
    state_[1] = state_[2];
    state_[2] = state_[3];
    state_[3] = state_[3] ^ (state_[3] >> 19) ^ t ^ (t >> 8);
    return state_[3];
}

int Random::mapInt(uint32_t raw, int a, int b) {
    if (a == b) return a;
    const int64_t low = a < b ? a : static_cast<int64_t>(b) + 1;
    const uint64_t count = static_cast<uint64_t>(a < b ? static_cast<int64_t>(b) - a
                                                       : static_cast<int64_t>(a) - b);
    // Multiply-shift keeps the bias below count / 2^32 without a rejection loop, so every
    // call consumes exactly one draw and replays stay in step.
    const uint64_t offset = (static_cast<uint64_t>(raw) * count) >> 32;
    return static_cast<int>(low + static_cast<int64_t>(offset));
}

float Random::mapFloat(uint32_t raw23, float a, float b) {
    constexpr uint32_t maxRaw = (1u << 23) - 1u;
    const uint32_t r = raw23 & maxRaw;
    if (r == 0) return a;
    if (r == maxRaw) return b;
    // Double keeps b - a finite for any pair of finite floats.
    const double t = static_cast<double>(r) / maxRaw;
    const double value = a + (static_cast<double>(b) - a) * t;
    return std::clamp(static_cast<float>(value), std::min(a, b), std::max(a, b));
}

int Random::randomInt(int a, int b) { return mapInt(nextU32(), a, b); }

float Random::randomFloat(float a, float b) { return mapFloat(nextU32() >> 9, a, b); }

} // namespace cf
