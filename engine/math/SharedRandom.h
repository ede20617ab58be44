#pragma once
#include <cstdint>

namespace eng {

// One process-wide stream for choices that need no reproducibility (which music piece plays next).
// Seeded from the system's entropy at first use; InitState makes it repeatable for tests.
// Safe to call from any thread.
class SharedRandom {
public:
    // Uniform in [minInclusive, maxExclusive); an empty range gives minInclusive.
    static int32_t Range(int32_t minInclusive, int32_t maxExclusive);
    // Uniform in [min, max).
    static float Range(float min, float max);
    // A zero seed is replaced by a fixed non-zero word (zero would stick).
    static void InitState(uint32_t seed);
};

}  // namespace eng
