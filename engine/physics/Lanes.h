/*
 * Gives the physics queries one set of four-lane operations with two implementations behind it. A
 * comparison returns a mask whose lanes are all ones or all zeros; And, Or and Select work on such
 * masks, and Mask packs one into an int whose bits can be looped over. U4 holds integer words, and
 * EqualWords turns a match on them into the same kind of mask, so flag tests and float tests
 * combine. An operation must change in both branches together, or the two builds drift apart.
 */
#pragma once
// Four float lanes for the physics queries (private to engine/physics). SSE2 where available (every
// x86-64); plain arrays elsewhere or with ENG_PHYSICS_SCALAR. Both give the same bits: each lane is
// the same IEEE operation, and Min/Max follow SSE's rule (the second operand unless the first is
// strictly smaller / greater).
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(ENG_PHYSICS_SCALAR)
#define ENG_PHYSICS_SSE2 1
#include <emmintrin.h>
#endif

namespace eng::lanes {

#if defined(ENG_PHYSICS_SSE2)

using V4 = __m128;

inline V4 Load(const float* p) { return _mm_load_ps(p); }  // 16-byte aligned
// Needs the same 16-byte alignment as Load. A misaligned address can fault here, while the plain
// array version takes any address and so will not show the mistake.
inline void Store(float* p, V4 v) { _mm_store_ps(p, v); }
inline V4 Set(float x, float y, float z, float w) { return _mm_setr_ps(x, y, z, w); }
inline V4 Splat(float v) { return _mm_set1_ps(v); }
inline V4 Zero() { return _mm_setzero_ps(); }
inline V4 Add(V4 a, V4 b) { return _mm_add_ps(a, b); }
inline V4 Sub(V4 a, V4 b) { return _mm_sub_ps(a, b); }
inline V4 Mul(V4 a, V4 b) { return _mm_mul_ps(a, b); }
inline V4 Div(V4 a, V4 b) { return _mm_div_ps(a, b); }
// The order of the operands matters: a NaN on either side fails the test, so b comes back.
// Likewise Max(x, Zero()) turns a NaN x into 0, while Max(Zero(), x) would pass it on.
inline V4 Min(V4 a, V4 b) { return _mm_min_ps(a, b); }
inline V4 Max(V4 a, V4 b) { return _mm_max_ps(a, b); }
inline V4 Less(V4 a, V4 b) { return _mm_cmplt_ps(a, b); }
inline V4 Greater(V4 a, V4 b) { return _mm_cmpgt_ps(a, b); }
inline V4 LessEqual(V4 a, V4 b) { return _mm_cmple_ps(a, b); }
inline V4 Equal(V4 a, V4 b) { return _mm_cmpeq_ps(a, b); }
// A NaN on either side makes this lane true, whereas it makes the lane false in the other
// comparisons.
inline V4 NotEqual(V4 a, V4 b) { return _mm_cmpneq_ps(a, b); }
// Works on bits, so a mask with a value keeps the value in true lanes and leaves +0 elsewhere:
// And(mask, Splat(1.0f)) gives 1 or 0 per lane.
inline V4 And(V4 a, V4 b) { return _mm_and_ps(a, b); }
inline V4 Or(V4 a, V4 b) { return _mm_or_ps(a, b); }
inline V4 Xor(V4 a, V4 b) { return _mm_xor_ps(a, b); }
// The mask must come from a comparison. This version mixes a and b bit by bit, the plain array one
// looks at each lane's top bit alone, and they agree only when a lane is all ones or all zeros.
inline V4 Select(V4 mask, V4 a, V4 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
// Bit i set when lane i of a comparison is true.
inline int Mask(V4 m) { return _mm_movemask_ps(m); }
template <int I> inline V4 Broadcast(V4 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I, I, I, I)); }
inline float First(V4 v) { return _mm_cvtss_f32(v); }
// Lane 3 of a, b and c (then c's again).
inline V4 LastLanes(V4 a, V4 b, V4 c) { return _mm_shuffle_ps(_mm_unpackhi_ps(a, b), c, _MM_SHUFFLE(3, 3, 3, 2)); }
// Over lanes 0..2.
inline float Max3(V4 v) {
    return _mm_cvtss_f32(_mm_max_ss(_mm_max_ss(v, Broadcast<1>(v)), Broadcast<2>(v)));
}
inline float Min3(V4 v) {
    return _mm_cvtss_f32(_mm_min_ss(_mm_min_ss(v, Broadcast<1>(v)), Broadcast<2>(v)));
}
// Folds the upper pair onto the lower, then lane 1 onto lane 0: (1, 5, 3, 2) gives 3 and 5, then
// 5.
inline float Max4(V4 v) {
    V4 m = _mm_max_ps(v, _mm_movehl_ps(v, v));
    return _mm_cvtss_f32(_mm_max_ss(m, Broadcast<1>(m)));
}
// Truncation toward zero of each lane (values in int range).
inline void ToInt(V4 v, int32_t* out) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(v)); }

// Truncation as above, also given back as floats.
inline V4 ToIntAndBack(V4 v, int32_t* out) {
    // One conversion serves both results: 2.7 is stored as 2 and returned as 2.0, and -2.7 as -2
    // and -2.0.
    __m128i i = _mm_cvttps_epi32(v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), i);
    return _mm_cvtepi32_ps(i);
}

// Four 32-bit words.
using U4 = __m128i;
inline U4 LoadWords(const uint32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }  // aligned
inline U4 SplatWord(uint32_t v) { return _mm_set1_epi32(int32_t(v)); }
inline U4 AndWords(U4 a, U4 b) { return _mm_and_si128(a, b); }
inline U4 OrWords(U4 a, U4 b) { return _mm_or_si128(a, b); }
inline V4 EqualWords(U4 a, U4 b) { return _mm_castsi128_ps(_mm_cmpeq_epi32(a, b)); }
// Keeps the bits and converts nothing: the word 1 becomes a tiny subnormal, not 1.0. It is meant
// for masks and bit patterns kept as words.
inline V4 WordsAsFloats(U4 a) { return _mm_castsi128_ps(a); }

#else

struct V4 {
    float v[4];
};

namespace detail {
inline uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline float Float(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// All ones is a NaN when read as a float, so a mask lane has to be examined through Bits, not
// compared as a number.
inline float Truth(bool b) { return Float(b ? 0xFFFFFFFFu : 0u); }
template <typename F> inline V4 Map(V4 a, V4 b, F f) { return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}}; }
}  // namespace detail

inline V4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void Store(float* p, V4 v) { std::memcpy(p, v.v, sizeof v.v); }
inline V4 Set(float x, float y, float z, float w) { return {{x, y, z, w}}; }
inline V4 Splat(float v) { return {{v, v, v, v}}; }
inline V4 Zero() { return Splat(0.0f); }
inline V4 Add(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return x + y; }); }
inline V4 Sub(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return x - y; }); }
inline V4 Mul(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return x * y; }); }
inline V4 Div(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return x / y; }); }
inline V4 Min(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return x < y ? x : y; }); }
inline V4 Max(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return x > y ? x : y; }); }
inline V4 Less(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Truth(x < y); }); }
inline V4 Greater(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Truth(x > y); }); }
inline V4 LessEqual(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Truth(x <= y); }); }
inline V4 Equal(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Truth(x == y); }); }
inline V4 NotEqual(V4 a, V4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Truth(!(x == y)); }); }
inline V4 And(V4 a, V4 b) {
    return detail::Map(a, b, [](float x, float y) { return detail::Float(detail::Bits(x) & detail::Bits(y)); });
}
inline V4 Or(V4 a, V4 b) {
    return detail::Map(a, b, [](float x, float y) { return detail::Float(detail::Bits(x) | detail::Bits(y)); });
}
inline V4 Xor(V4 a, V4 b) {
    return detail::Map(a, b, [](float x, float y) { return detail::Float(detail::Bits(x) ^ detail::Bits(y)); });
}
inline V4 Select(V4 mask, V4 a, V4 b) {
    V4 r;
    for (int i = 0; i < 4; ++i) r.v[i] = detail::Bits(mask.v[i]) >> 31 ? a.v[i] : b.v[i];
    return r;
}
// Collects the top bit of each lane: true, false, true, false gives 1 + 4 = 5.
inline int Mask(V4 m) {
    int r = 0;
    for (int i = 0; i < 4; ++i) r |= int(detail::Bits(m.v[i]) >> 31) << i;
    return r;
}
template <int I> inline V4 Broadcast(V4 v) { return Splat(v.v[I]); }
inline float First(V4 v) { return v.v[0]; }
inline V4 LastLanes(V4 a, V4 b, V4 c) { return {{a.v[3], b.v[3], c.v[3], c.v[3]}}; }
inline float Max3(V4 v) {
    float m = v.v[0] > v.v[1] ? v.v[0] : v.v[1];
    return m > v.v[2] ? m : v.v[2];
}
inline float Min3(V4 v) {
    float m = v.v[0] < v.v[1] ? v.v[0] : v.v[1];
    return m < v.v[2] ? m : v.v[2];
}
inline float Max4(V4 v) {
    float m = Max3(v);
    return m > v.v[3] ? m : v.v[3];
}
// Values must be clamped into int range first, since the cast is undefined outside it.
inline void ToInt(V4 v, int32_t* out) {
    for (int i = 0; i < 4; ++i) out[i] = int32_t(v.v[i]);
}

inline V4 ToIntAndBack(V4 v, int32_t* out) {
    ToInt(v, out);
    return {{float(out[0]), float(out[1]), float(out[2]), float(out[3])}};
}

struct U4 {
    uint32_t v[4];
};
inline U4 LoadWords(const uint32_t* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline U4 SplatWord(uint32_t x) { return {{x, x, x, x}}; }
inline U4 AndWords(U4 a, U4 b) { return {{a.v[0] & b.v[0], a.v[1] & b.v[1], a.v[2] & b.v[2], a.v[3] & b.v[3]}}; }
inline U4 OrWords(U4 a, U4 b) { return {{a.v[0] | b.v[0], a.v[1] | b.v[1], a.v[2] | b.v[2], a.v[3] | b.v[3]}}; }
inline V4 EqualWords(U4 a, U4 b) {
    return {{detail::Truth(a.v[0] == b.v[0]), detail::Truth(a.v[1] == b.v[1]), detail::Truth(a.v[2] == b.v[2]),
             detail::Truth(a.v[3] == b.v[3])}};
}
inline V4 WordsAsFloats(U4 a) {
    return {{detail::Float(a.v[0]), detail::Float(a.v[1]), detail::Float(a.v[2]), detail::Float(a.v[3])}};
}

#endif

// Flips the sign bit alone, so 0 becomes -0, which subtracting from zero would not give.
inline V4 Negate(V4 v) { return Xor(v, Splat(-0.0f)); }
// Takes the larger of v and -v, so -3 gives 3. At +0 the two tie and Max returns its second
// operand, -0, which still compares equal to 0.
inline V4 Abs(V4 v) { return Max(v, Negate(v)); }

}  // namespace eng::lanes
