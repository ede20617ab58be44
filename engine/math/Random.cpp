/*
 * Turns raw state words into seeds, bounded integers and floats.
 */
#include "engine/math/Random.h"

#include <bit>

namespace eng {

Random Random::CreateFromIndex(uint32_t index) {
    uint32_t n = index + 62u;
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 668265261u;
    n ^= n >> 15;
    return Random(Step(n));
}

uint32_t Random::NextUInt(uint32_t min, uint32_t max) {
    uint32_t s = NextUInt();
    if (max <= min) return min;
    // Multiply-shift keeps the high bits, which xorshift mixes best.
    return min + uint32_t((uint64_t(s) * uint64_t(max - min)) >> 32);
}

int32_t Random::NextInt(int32_t min, int32_t max) {
    uint32_t s = NextUInt();
    if (max <= min) return min;
    // Subtracting in 64 bits avoids signed overflow: the full int32_t span gives 4294967295, which
    // still fits in 32 bits.
    uint32_t range = uint32_t(int64_t(max) - int64_t(min));
    return int32_t(int64_t(min) + int64_t((uint64_t(s) * range) >> 32));
}

float Random::NextFloat() {
    uint32_t s = NextUInt();
    // The 23 bits fill the mantissa of a float in [1, 2): 0x80000000 gives 1.5, hence 0.5.
    return std::bit_cast<float>(0x3F800000u | (s >> 9)) - 1.0f;
}

float3 Random::NextFloat3(float min, float max) {
    // Separate statements fix the draw order, which function arguments would leave unspecified.
    float x = NextFloat(min, max);
    float y = NextFloat(min, max);
    float z = NextFloat(min, max);
    return float3(x, y, z);
}

}  // namespace eng
