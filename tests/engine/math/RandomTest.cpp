/*
 * Holds the random generators to an exact sequence, so that a seed gives the same draws
 * everywhere. RefSeed, RefStep and RefUnit recompute the seeding, the state step and the float
 * conversion, and the tests run them in step with Random. Known state words guard against the same
 * slip being made in both. SharedRandom keeps one global state, so its test calls InitState before
 * relying on a sequence.
 */
#include "engine/math/Random.h"
#include "engine/math/SharedRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace eng;

namespace {

// Written out again here, independently of the engine, so a slip in either shows.
uint32_t RefStep(uint32_t s) {
    // A 0 stays 0 through all three lines, so a generator stepping like this must never hold that
    // state.
    s = s ^ (s << 13);
    s = s ^ (s >> 17);
    s = s ^ (s << 5);
    return s;
}

uint32_t RefSeed(uint32_t i) {
    // For index 0: 62 ^ 61 = 3, times 9 is 27, and 27 ^ (27 >> 4) = 26 goes into the large
    // multiplication. Unsigned overflow wraps and is part of the rule.
    uint32_t n = i + 62;
    n = (n ^ 61) ^ (n >> 16);
    n = n * 9;
    n = n ^ (n >> 4);
    n = n * 668265261u;
    n = n ^ (n >> 15);
    return RefStep(n);
}

float RefUnit(uint32_t s) {
    // The top 23 bits fill the mantissa under the exponent of 1.0, giving a float in [1, 2);
    // subtracting 1 moves it to [0, 1). State 0x80000000 gives 1.5 - 1 = 0.5.
    uint32_t bits = 0x3F800000u | (s >> 9);
    float f;
    std::memcpy(&f, &bits, 4);
    return f - 1.0f;
}

}  // namespace

TEST(Random, SeededStatesMatchKnownWords) {
    // Worked out by hand from the seeding rule, outside this code base.
    struct Case {
        uint32_t index;
        uint32_t states[3];
    };
    const Case cases[] = {
        {0, {0x506fc838u, 0x847b0d0cu, 0x5e8503c1u}},
        {1, {0x89d4c097u, 0x290326f4u, 0xf66d835au}},
        {2, {0x14230c79u, 0xc02ec34fu, 0x10a2c2ecu}},
        {1000, {0x7f729afcu, 0xa98c91aau, 0x4c8042b6u}},
    };
    for (const Case& c : cases) {
        Random r = Random::CreateFromIndex(c.index);
        // A draw returns the current state and steps afterwards, so the first word is the seeded
        // state itself.
        for (uint32_t expected : c.states) EXPECT_EQ(r.NextUInt(), expected) << c.index;
    }
}

TEST(Random, FloatDrawsFollowReferenceSequence) {
    const uint32_t indices[] = {0, 1, 7, 62, 4095, 123456};
    for (uint32_t index : indices) {
        Random r = Random::CreateFromIndex(index);
        uint32_t s = RefSeed(index);
        EXPECT_EQ(r.state, s);
        for (int i = 0; i < 50; ++i) {
            // Written as unit * (max - min) + min because the comparison is exact; another order
            // of operations could round differently.
            float expected = RefUnit(s) * (3.5f - -1.5f) + -1.5f;
            EXPECT_EQ(r.NextFloat(-1.5f, 3.5f), expected) << index << " draw " << i;
            s = RefStep(s);
            EXPECT_EQ(r.state, s);
        }
    }
}

TEST(Random, FloatUsesTopTwentyThreeBits) {
    EXPECT_EQ(Random(0x80000000u).NextFloat(), 0.5f);
    EXPECT_EQ(Random(0x000001FFu).NextFloat(), 0.0f);  // the low 9 bits are dropped
    // The largest possible draw, 1 - 2^-23, so 1.0 itself is never returned.
    EXPECT_EQ(Random(0xFFFFFFFFu).NextFloat(), 1.0f - 1.0f / 8388608.0f);
    // Three spread draws come out x, y, z in draw order.
    Random a = Random::CreateFromIndex(5), b = a;
    float3 v = a.NextFloat3(-2, 2);
    EXPECT_EQ(v.x, b.NextFloat(-2, 2));
    EXPECT_EQ(v.y, b.NextFloat(-2, 2));
    EXPECT_EQ(v.z, b.NextFloat(-2, 2));
    // Zero width (accuracy 0) gives the minimum but still advances.
    Random c = Random::CreateFromIndex(9);
    uint32_t before = c.state;
    EXPECT_EQ(c.NextFloat(0, 0), 0.0f);
    EXPECT_NE(c.state, before);
}

TEST(Random, DrawsStayInRange) {
    Random r = Random::CreateFromIndex(3);
    std::set<int> ints;
    for (int i = 0; i < 20000; ++i) {
        float f = r.NextFloat(-0.25f, 0.75f);
        EXPECT_GE(f, -0.25f);
        EXPECT_LT(f, 0.75f);
        int n = r.NextInt(-3, 4);
        EXPECT_GE(n, -3);
        EXPECT_LT(n, 4);
        ints.insert(n);
        uint32_t u = r.NextUInt(10, 13);
        EXPECT_GE(u, 10u);
        EXPECT_LT(u, 13u);
    }
    // The upper bound is excluded: -3 to 3 makes seven values, and all of them must turn up.
    EXPECT_EQ(ints.size(), 7u);
    // An empty range returns its minimum.
    EXPECT_EQ(r.NextInt(5, 5), 5);
    EXPECT_EQ(r.NextInt(INT32_MIN, INT32_MIN + 1), INT32_MIN);
}

TEST(SharedRandom, RepeatableAfterInitAndInRange) {
    SharedRandom::InitState(77);
    int first[16];
    for (int& v : first) v = SharedRandom::Range(0, 5);
    SharedRandom::InitState(77);
    std::set<int> seen;
    for (int v : first) {
        EXPECT_EQ(SharedRandom::Range(0, 5), v);
        seen.insert(v);
    }
    for (int i = 0; i < 1000; ++i) seen.insert(SharedRandom::Range(0, 5));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(SharedRandom::Range(3, 3), 3);
    SharedRandom::InitState(0);  // must not stick
    // If seed 0 were kept as a state that shifts and xors cannot leave, both draws would be equal.
    EXPECT_NE(SharedRandom::Range(0, 1000000), SharedRandom::Range(0, 1000000));
}
