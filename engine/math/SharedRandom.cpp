/*
 * Each draw claims one word of a process-wide atomic state and finishes on a private Random.
 */
#include "engine/math/SharedRandom.h"

#include <atomic>
#include <random>

#include "engine/math/Random.h"

namespace eng {

namespace {

uint32_t nonZero(uint32_t seed) { return seed != 0 ? seed : 0x9E3779B9u; }

std::atomic<uint32_t>& sharedState() {
    // Initialised once, on first use, even when several threads arrive together.
    static std::atomic<uint32_t> state{nonZero(std::random_device{}())};
    return state;
}

// Takes one state word for the caller and advances the shared state without a lock.
Random takeStream() {
    std::atomic<uint32_t>& state = sharedState();
    uint32_t s = state.load(std::memory_order_relaxed);
    // A failed exchange reloads s, so the next try steps from the newest state. Relaxed order is
    // enough because no other data is published through this word.
    while (!state.compare_exchange_weak(s, Random::Step(s), std::memory_order_relaxed)) {
    }
    return Random(s);
}

}  // namespace

int32_t SharedRandom::Range(int32_t minInclusive, int32_t maxExclusive) {
    Random r = takeStream();
    return r.NextInt(minInclusive, maxExclusive);
}

float SharedRandom::Range(float min, float max) {
    Random r = takeStream();
    return r.NextFloat(min, max);
}

void SharedRandom::InitState(uint32_t seed) { sharedState().store(nonZero(seed), std::memory_order_relaxed); }

}  // namespace eng
