#pragma once
// Vector maths for engine and game: glm does the arithmetic, this header fixes our conventions.
//   Left-handed, y up, +z forward. Quaternions are stored x, y, z, w.
//   Euler angles are degrees, applied z first, then x, then y (yaw last); extraction gives [0, 360).
//   A world matrix's columns are right, up, forward (not normalised) and position.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using float2 = glm::vec2;
using float3 = glm::vec3;
using float4 = glm::vec4;
using float4x4 = glm::mat4;
using quaternion = glm::quat;

// Components keep these in chunk storage and in saved data: layout is part of the contract.
static_assert(sizeof(quaternion) == 4 * sizeof(float));
static_assert(offsetof(quaternion, x) == 0 && offsetof(quaternion, y) == 4 &&
                  offsetof(quaternion, z) == 8 && offsetof(quaternion, w) == 12,
              "quaternion must be laid out x, y, z, w");
static_assert(sizeof(float3) == 12 && sizeof(float4x4) == 64);
static_assert(std::is_trivially_copyable_v<float3> && std::is_trivially_copyable_v<quaternion> &&
              std::is_trivially_copyable_v<float4x4>);

namespace math {

inline constexpr float PI = 3.14159265358979323846f;
// Smallest normal float: the threshold below which a squared length counts as zero.
inline constexpr float FLT_MIN_NORMAL = 1.17549435e-38f;

// glm's quaternion constructor takes w first; this one takes the stored order.
constexpr quaternion quat(float x, float y, float z, float w) { return quaternion(w, x, y, z); }
constexpr quaternion identity() { return quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

// ---- scalars and vectors -------------------------------------------------------------------

inline float radians(float degrees) { return degrees * (PI / 180.0f); }
inline float degrees(float radians) { return radians * (180.0f / PI); }
inline float atan2(float y, float x) { return glm::atan(y, x); }

template <typename T> inline T abs(const T& v) { return glm::abs(v); }
template <typename T> inline T min(const T& a, const T& b) { return glm::min(a, b); }
template <typename T> inline T max(const T& a, const T& b) { return glm::max(a, b); }
inline float clamp(float v, float lo, float hi) { return glm::clamp(v, lo, hi); }
template <glm::length_t N>
inline glm::vec<N, float> clamp(const glm::vec<N, float>& v, const glm::vec<N, float>& lo,
                                const glm::vec<N, float>& hi) {
    return glm::clamp(v, lo, hi);
}
// Unclamped: t outside [0, 1] extrapolates.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
template <glm::length_t N>
inline glm::vec<N, float> lerp(const glm::vec<N, float>& a, const glm::vec<N, float>& b, float t) {
    return a + (b - a) * t;
}

template <glm::length_t N> inline float dot(const glm::vec<N, float>& a, const glm::vec<N, float>& b) {
    return glm::dot(a, b);
}
inline float3 cross(const float3& a, const float3& b) { return glm::cross(a, b); }
template <glm::length_t N> inline float lengthsq(const glm::vec<N, float>& v) { return glm::dot(v, v); }
template <glm::length_t N> inline float length(const glm::vec<N, float>& v) { return glm::length(v); }
template <glm::length_t N>
inline float distancesq(const glm::vec<N, float>& a, const glm::vec<N, float>& b) {
    return lengthsq(b - a);
}
template <glm::length_t N>
inline float distance(const glm::vec<N, float>& a, const glm::vec<N, float>& b) {
    return length(b - a);
}
// Plain normalisation: a zero vector gives NaNs, as the arithmetic says.
template <glm::length_t N> inline glm::vec<N, float> normalize(const glm::vec<N, float>& v) {
    return v * (1.0f / glm::sqrt(glm::dot(v, v)));
}
// Zero for vectors too short to normalise (squared length not above FLT_MIN_NORMAL).
template <glm::length_t N>
inline glm::vec<N, float> normalizesafe(const glm::vec<N, float>& v,
                                        const glm::vec<N, float>& fallback = glm::vec<N, float>(0.0f)) {
    float lsq = glm::dot(v, v);
    return lsq > FLT_MIN_NORMAL ? v * (1.0f / glm::sqrt(lsq)) : fallback;
}

// ---- quaternions ----------------------------------------------------------------------------

inline float dot(const quaternion& a, const quaternion& b) { return glm::dot(a, b); }
inline float lengthsq(const quaternion& q) { return glm::dot(q, q); }
inline float length(const quaternion& q) { return glm::length(q); }
// Applies b first, then a.
inline quaternion mul(const quaternion& a, const quaternion& b) { return a * b; }
inline float3 mul(const quaternion& q, const float3& v) { return q * v; }
inline float3 rotate(const quaternion& q, const float3& v) { return q * v; }
inline quaternion conjugate(const quaternion& q) { return glm::conjugate(q); }
inline quaternion inverse(const quaternion& q) { return glm::inverse(q); }
// A zero quaternion normalises to identity rather than NaNs.
quaternion normalize(const quaternion& q);
quaternion normalizesafe(const quaternion& q, const quaternion& fallback = identity());

// Angles in radians; the axis need not be unit length (a zero axis gives identity).
quaternion axisAngle(const float3& axis, float angle);
quaternion rotateX(float angle);
quaternion rotateY(float angle);
quaternion rotateZ(float angle);

// The rotation that turns +z to `forward` with its up axis as close to `up` as possible.
// Inputs need not be unit length. A zero forward gives identity; a forward parallel to up gives
// the shortest turn of +z onto forward.
quaternion lookRotation(const float3& forward, const float3& up = float3(0.0f, 1.0f, 0.0f));
// As lookRotation, but identity whenever forward and up do not define a frame
// (zero, parallel or not finite).
quaternion lookRotationSafe(const float3& forward, const float3& up = float3(0.0f, 1.0f, 0.0f));

// Shortest-path spherical interpolation; t is not clamped, so t = 2 turns as far past b again.
quaternion slerp(const quaternion& a, const quaternion& b, float t);
// Shortest-path normalised linear interpolation (cheap, for the camera).
quaternion nlerp(const quaternion& a, const quaternion& b, float t);

// Euler angles (x = pitch, y = yaw, z = roll): rotate about z first, then x, then y.
quaternion eulerDegrees(const float3& degrees);
quaternion eulerRadians(const float3& radians);
// Inverse of eulerDegrees, each angle reported in [0, 360).
float3 toEulerDegrees(const quaternion& q);
// toEulerDegrees(q).y, to the bit, for less.
float yawDegrees(const quaternion& q);

inline float3 forward(const quaternion& q) { return q * float3(0.0f, 0.0f, 1.0f); }
inline float3 right(const quaternion& q) { return q * float3(1.0f, 0.0f, 0.0f); }
inline float3 up(const quaternion& q) { return q * float3(0.0f, 1.0f, 0.0f); }

// ---- matrices -------------------------------------------------------------------------------

inline float4x4 mul(const float4x4& a, const float4x4& b) { return a * b; }
inline float4 mul(const float4x4& m, const float4& v) { return m * v; }
inline float4x4 inverse(const float4x4& m) { return glm::inverse(m); }
// Point and direction transforms (w = 1 and w = 0).
inline float3 transform(const float4x4& m, const float3& p) {
    return float3(m[0]) * p.x + float3(m[1]) * p.y + float3(m[2]) * p.z + float3(m[3]);
}
inline float3 rotate(const float4x4& m, const float3& v) {
    return float3(m[0]) * v.x + float3(m[1]) * v.y + float3(m[2]) * v.z;
}

// Translation * rotation * scale.
float4x4 trs(const float3& position, const quaternion& rotation, const float3& scale);
inline float4x4 trs(const float3& position, const quaternion& rotation, float scale = 1.0f) {
    return trs(position, rotation, float3(scale));
}

// Columns of a world matrix, scale included (forward is not normalised).
inline float3 right(const float4x4& m) { return float3(m[0]); }
inline float3 up(const float4x4& m) { return float3(m[1]); }
inline float3 forward(const float4x4& m) { return float3(m[2]); }
inline float3 position(const float4x4& m) { return float3(m[3]); }
// Lengths of the three axis columns.
inline float3 scale(const float4x4& m) {
    return float3(length(float3(m[0])), length(float3(m[1])), length(float3(m[2])));
}
// The rotation part of a TRS matrix with positive scale (scale divided out).
quaternion rotation(const float4x4& m);

}  // namespace math
}  // namespace eng
