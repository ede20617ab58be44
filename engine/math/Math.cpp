/*
 * Builds rotations from axes, directions and Euler angles, blends them, and converts them to and
 * from matrices. Results that may have drifted from unit length pass through normalize, which
 * falls back to identity. The look functions derive three perpendicular axes and hand them to
 * fromBasis. The Euler functions depend on one another: the extraction formulas hold only for the
 * multiplication order in eulerRadians.
 */
#include "engine/math/Math.h"

#include <cmath>

namespace eng::math {

namespace {

// x, y and z become the matrix columns. They must be unit length and perpendicular, since
// quat_cast expects a pure rotation; the final normalize removes only rounding drift.
quaternion fromBasis(const float3& x, const float3& y, const float3& z) {
    return normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// Shortest turn of +z onto the unit vector d.
quaternion fromForward(const float3& d) {
    // The xyz part is the cross product of +z and d, and w is 1 plus their dot product;
    // normalising that gives the half-angle form without trigonometry. For d = +x it is (0, 1, 0,
    // 1), a quarter turn about y.
    float w = 1.0f + d.z;
    if (w <= 1e-6f) return quat(0.0f, 1.0f, 0.0f, 0.0f);  // d is -z: half a turn about y
    return normalize(quat(-d.y, d.x, 0.0f, w));
}

bool finite(const float3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Degrees folded into [0, 360); a tiny negative angle must come out as 0, not 360.
float wrapDegrees(double deg) {
    // fmod keeps the sign of its input, so -450 becomes -90 and then 270. An input of -1e-9
    // becomes just under 360 as a double, rounds to 360 as a float, and is caught by the last
    // test.
    deg = std::fmod(deg, 360.0);
    if (deg < 0.0) deg += 360.0;
    float f = float(deg);
    return f >= 360.0f ? 0.0f : f;
}

}  // namespace

quaternion normalize(const quaternion& q) { return normalizesafe(q, identity()); }

quaternion normalizesafe(const quaternion& q, const quaternion& fallback) {
    float lsq = dot(q, q);
    // Written as a negated "greater than" so that a NaN length also takes the fallback.
    if (!(lsq > FLT_MIN_NORMAL)) return fallback;
    float inv = 1.0f / std::sqrt(lsq);
    return quat(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
}

quaternion axisAngle(const float3& axis, float angle) {
    float3 a = normalizesafe(axis);
    // The exact comparison works because normalizesafe returns exactly zero for an axis too short
    // to use.
    if (a == float3(0.0f)) return identity();
    float s = std::sin(angle * 0.5f);
    return quat(a.x * s, a.y * s, a.z * s, std::cos(angle * 0.5f));
}

// Quaternions hold half the angle: rotateY(PI / 2) has y and w near 0.707 and turns +z onto +x.
quaternion rotateX(float angle) { return quat(std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f)); }
quaternion rotateY(float angle) { return quat(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)); }
quaternion rotateZ(float angle) { return quat(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)); }

quaternion lookRotation(const float3& forward, const float3& up) {
    float flsq = lengthsq(forward);
    if (!(flsq > FLT_MIN_NORMAL)) return identity();
    float3 z = forward * (1.0f / std::sqrt(flsq));
    float3 x = cross(up, z);
    // The cross product's length grows with that of up, which is not normalised here, so the limit
    // is scaled by it. The test then depends on the angle alone, about 1e-5 radians, and a zero up
    // fails it too.
    float xlsq = lengthsq(x);
    // Forward along up (or no up at all): any roll is as good as another, so take the shortest turn.
    if (!(xlsq > 1e-10f * lengthsq(up))) return fromForward(z);
    x *= 1.0f / std::sqrt(xlsq);
    return fromBasis(x, cross(z, x), z);
}

quaternion lookRotationSafe(const float3& forward, const float3& up) {
    if (!finite(forward) || !finite(up)) return identity();
    float flsq = lengthsq(forward);
    float ulsq = lengthsq(up);
    if (!(flsq > FLT_MIN_NORMAL) || !(ulsq > FLT_MIN_NORMAL)) return identity();
    float3 z = forward * (1.0f / std::sqrt(flsq));
    // With up normalised first, the parallel test below can use the bare limit.
    float3 x = cross(up * (1.0f / std::sqrt(ulsq)), z);
    float xlsq = lengthsq(x);
    if (!(xlsq > 1e-10f)) return identity();
    x *= 1.0f / std::sqrt(xlsq);
    return fromBasis(x, cross(z, x), z);
}

quaternion slerp(const quaternion& a, const quaternion& b, float t) {
    float c = dot(a, b);
    quaternion target = b;
    // b and -b are the same rotation; flipping the sign picks the shorter way round. At t = 1 the
    // result may therefore be -b, component by component.
    if (c < 0.0f) {
        c = -c;
        target = -b;
    }
    // Rounding can lift the dot product of unit quaternions slightly above 1. That case is taken
    // here too, so acos is not given a value outside its range.
    if (c > 1.0f - 1e-6f) {
        // Too close for sin(angle) to divide by; linear is exact enough here.
        return normalize(quat(lerp(a.x, target.x, t), lerp(a.y, target.y, t), lerp(a.z, target.z, t),
                              lerp(a.w, target.w, t)));
    }
    float angle = std::acos(c);
    float inv = 1.0f / std::sin(angle);
    // The weights keep the result at unit length only for unit inputs, as nothing normalises it
    // afterwards. At t = 2 they are -1 and 2c, which mirrors a across the target.
    float wa = std::sin((1.0f - t) * angle) * inv;
    float wb = std::sin(t * angle) * inv;
    return quat(a.x * wa + target.x * wb, a.y * wa + target.y * wb, a.z * wa + target.z * wb,
                a.w * wa + target.w * wb);
}

quaternion nlerp(const quaternion& a, const quaternion& b, float t) {
    quaternion target = dot(a, b) < 0.0f ? -b : b;
    return normalize(quat(lerp(a.x, target.x, t), lerp(a.y, target.y, t), lerp(a.z, target.z, t),
                          lerp(a.w, target.w, t)));
}

// The rightmost factor acts first. Changing this order would invalidate the matrix terms in
// toEulerDegrees and yawDegrees.
quaternion eulerRadians(const float3& r) { return rotateY(r.y) * rotateX(r.x) * rotateZ(r.z); }

quaternion eulerDegrees(const float3& d) { return eulerRadians(float3(radians(d.x), radians(d.y), radians(d.z))); }

float3 toEulerDegrees(const quaternion& qin) {
    quaternion q = normalize(qin);
    double x = q.x, y = q.y, z = q.z, w = q.w;
    // Matrix of R = Ry(yaw) * Rx(pitch) * Rz(roll); m[row][col].
    double m00 = 1 - 2 * (y * y + z * z);
    double m02 = 2 * (x * z + w * y);
    double m10 = 2 * (x * y + w * z);
    double m11 = 1 - 2 * (x * x + z * z);
    double m12 = 2 * (y * z - w * x);
    double m20 = 2 * (x * z - w * y);
    double m22 = 1 - 2 * (x * x + y * y);
    // The root is never negative, so pitch lies between -90 and 90 before wrapping. Angles of
    // (100, 0, 0) thus come back as (80, 180, 180), the same rotation.
    double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
    double pitch = std::atan2(-m12, cosPitch);
    double yaw, roll;
    // At a pitch of 90 the matrix holds only yaw minus roll, so (90, 30, 10) and (90, 20, 0) are
    // one rotation. The usual atan2 inputs are then close to zero and would return noise.
    if (cosPitch > 1e-6) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; give it all to yaw.
        yaw = std::atan2(-m20, m00);
        roll = 0.0;
    }
    constexpr double toDeg = 180.0 / 3.14159265358979323846;
    return float3(wrapDegrees(pitch * toDeg), wrapDegrees(yaw * toDeg), wrapDegrees(roll * toDeg));
}

float yawDegrees(const quaternion& qin) {
    // toEulerDegrees(q).y, term for term, without the pitch and roll it does not need.
    quaternion q = normalize(qin);
    double x = q.x, y = q.y, z = q.z, w = q.w;
    double m10 = 2 * (x * y + w * z);
    double m11 = 1 - 2 * (x * x + z * z);
    double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
    double yaw;
    // This limit and both formulas must change together with toEulerDegrees, or the two results
    // stop matching.
    if (cosPitch > 1e-6) {
        yaw = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
    } else {
        yaw = std::atan2(-(2 * (x * z - w * y)), 1 - 2 * (y * y + z * z));
    }
    constexpr double toDeg = 180.0 / 3.14159265358979323846;
    return wrapDegrees(yaw * toDeg);
}

float4x4 trs(const float3& position, const quaternion& rotation, const float3& scale) {
    glm::mat3 r = glm::mat3_cast(rotation);
    float4x4 m(1.0f);
    // Scaling a column stretches the object along its own axis, before the rotation. The rotation
    // is used as given, so it must already be unit length.
    m[0] = float4(r[0] * scale.x, 0.0f);
    m[1] = float4(r[1] * scale.y, 0.0f);
    m[2] = float4(r[2] * scale.z, 0.0f);
    m[3] = float4(position, 1.0f);
    return m;
}

// An axis scaled to zero has no direction left; its world axis stands in and keeps NaNs out of the
// result.
quaternion rotation(const float4x4& m) {
    float3 x = normalizesafe(float3(m[0]), float3(1.0f, 0.0f, 0.0f));
    float3 y = normalizesafe(float3(m[1]), float3(0.0f, 1.0f, 0.0f));
    float3 z = normalizesafe(float3(m[2]), float3(0.0f, 0.0f, 1.0f));
    return fromBasis(x, y, z);
}

}  // namespace eng::math
