#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/math/Math.h"

namespace eng {

// Small deterministic generator: one 32-bit word, xorshift 13/17/5. It is plain data so a weapon
// can carry its own stream inside a component and parallel jobs need no shared state.
// Every draw returns a value made from the current state, then advances the state one step.
// A zero state never changes (and draws `min` forever); seed with CreateFromIndex or a non-zero word.
struct Random {
    uint32_t state = 0;

    Random() = default;
    explicit constexpr Random(uint32_t seed) : state(seed) {}

    // Spreads neighbouring indices (sort keys) over the state space, then takes one step.
    // The single index 0xFFFFFFFF hashes to the stuck zero state; sort keys never reach it.
    static Random CreateFromIndex(uint32_t index);
    void InitState(uint32_t seed) { state = seed; }

    static constexpr uint32_t Step(uint32_t s) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }

    // The current state word, then one step.
    uint32_t NextUInt() {
        uint32_t s = state;
        state = Step(state);
        return s;
    }
    // Uniform in [min, max); an empty range gives min (one step is still taken).
    uint32_t NextUInt(uint32_t min, uint32_t max);
    int32_t NextInt(int32_t min, int32_t max);

    // Uniform in [0, 1) from the top 23 bits of the state.
    float NextFloat();
    // Uniform in [min, max).
    float NextFloat(float min, float max) { return NextFloat() * (max - min) + min; }
    // Three draws in x, y, z order, each in [min, max).
    float3 NextFloat3(float min, float max);
};

static_assert(std::is_trivially_copyable_v<Random> && sizeof(Random) == 4);

}  // namespace eng
