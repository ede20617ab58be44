#pragma once
// Exact shape tests and bounds rejections shared by the grid and brute-force queries (private to
// engine/physics). The grid and brute force must agree to the bit, so both call these and nothing else.
#include <cmath>
#include <cstring>

#include "engine/math/Math.h"
#include "engine/physics/Lanes.h"
#include "engine/physics/WorldShape.h"

namespace eng::shapetests {

using namespace lanes;

// A segment prepared once per query.
struct QueryRay {
    float3 Start;
    float3 Delta;
    float DeltaSq;   // dot(Delta, Delta)
    V4 StartV;       // w = 0
    V4 DeltaV;       // w = 0
    V4 DeltaX, DeltaY, DeltaZ;
    // 1 / Delta, with components below 1e-30 in size replaced by 1e-30 (keeping the sign; zero
    // counts as positive), so the bounds tests need no branches and never meet inf * 0; w = 0, so
    // lane 3 of every bounds test is the segment's start, t = 0.
    V4 InvDeltaV;

    // From a start and the full displacement (end - start).
    QueryRay(const float3& start, const float3& delta)
        : QueryRay(Set(start.x, start.y, start.z, 0.0f), Set(delta.x, delta.y, delta.z, 0.0f)) {}
    // The same from rows (lane 3 is 0).
    QueryRay(V4 start, V4 delta) : StartV(start), DeltaV(delta) {
        float s[4], d[4];
        Store(s, start);
        Store(d, delta);
        Start = float3(s[0], s[1], s[2]);
        Delta = float3(d[0], d[1], d[2]);
        DeltaSq = math::dot(Delta, Delta);
        const V4 tiny = Splat(1e-30f);
        const V4 sign = And(And(delta, NotEqual(delta, Zero())), Splat(-0.0f));  // -0 counts as 0
        const V4 guarded = Select(Less(Abs(delta), tiny), Or(tiny, sign), delta);
        InvDeltaV = And(Div(Splat(1.0f), guarded), XyzMask());
        DeltaX = Broadcast<0>(delta);
        DeltaY = Broadcast<1>(delta);
        DeltaZ = Broadcast<2>(delta);
    }

    float3 InsideNormal() const { return -math::normalizesafe(Delta); }
    float3 At(float t) const { return Start + Delta * t; }

    static V4 XyzMask() {
        const uint32_t bits[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u};
        float f[4];
        std::memcpy(f, bits, sizeof f);
        return Set(f[0], f[1], f[2], f[3]);
    }
};

// Conservative: whether the segment part [0, maxT] can meet the box (lane 3 of min and max is 0).
inline bool RayTouchesBounds(const QueryRay& r, const float* min, const float* max, float maxT) {
    V4 t1 = Mul(Sub(Load(min), r.StartV), r.InvDeltaV);
    V4 t2 = Mul(Sub(Load(max), r.StartV), r.InvDeltaV);
    float enter = Max4(Min(t1, t2));  // lane 3 is 0: the segment's start
    float exit = Min3(Max(t1, t2));
    return enter <= (exit < maxT ? exit : maxT);
}

// Closed box against a sphere (lane 3 of min and max is 0).
inline bool SphereTouchesBounds(V4 center, float radiusSq, const float* min, const float* max) {
    V4 d = Max(Max(Sub(Load(min), center), Sub(center, Load(max))), Zero());
    d = Mul(d, d);
    float s[4];
    Store(s, d);
    return (s[0] + s[1]) + s[2] <= radiusSq;
}

namespace detail {

// Entry into a sphere for a start known to be outside it.
inline bool RaySphereOutside(const QueryRay& r, const float3& center, float radius, float maxFraction, float& t) {
    float3 m = r.Start - center;
    float b = math::dot(m, r.Delta);
    if (b >= 0.0f) return false;  // heading away
    float a = r.DeltaSq;
    float c = math::dot(m, m) - radius * radius;
    float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    float root = (-b - std::sqrt(disc)) / a;
    if (!(root <= maxFraction)) return false;
    t = root < 0.0f ? 0.0f : root;
    return true;
}

inline float3 Row3(const float* row) { return float3(row[0], row[1], row[2]); }

}  // namespace detail

inline bool RaySphere(const WorldShape& s, const QueryRay& r, float maxFraction, float& fraction, float3& normal) {
    const float3 center = s.CenterPoint();
    float3 m = r.Start - center;
    if (math::dot(m, m) <= s.Rows[0][1]) {
        fraction = 0.0f;
        normal = r.InsideNormal();
        return true;
    }
    float t;
    if (!detail::RaySphereOutside(r, center, s.Rows[0][0], maxFraction, t)) return false;
    fraction = t;
    normal = math::normalizesafe(r.At(t) - center);
    return true;
}

inline bool RayBox(const WorldShape& s, const QueryRay& r, float maxFraction, float& fraction, float3& normal) {
    const V4 rel = Sub(r.StartV, Load(s.Center));
    const V4 r0 = Load(s.Rows[0]), r1 = Load(s.Rows[1]), r2 = Load(s.Rows[2]);
    // Box-space start and direction, one axis per lane (lane 3 is 0 in both).
    const V4 p = Add(Add(Mul(r0, Broadcast<0>(rel)), Mul(r1, Broadcast<1>(rel))), Mul(r2, Broadcast<2>(rel)));
    const V4 d = Add(Add(Mul(r0, r.DeltaX), Mul(r1, r.DeltaY)), Mul(r2, r.DeltaZ));
    // The half-extents sit in lane 3 of the rows; lane 3 of p and d is then of no use and never read.
    const V4 h = LastLanes(r0, r1, r2);
    const V4 negH = Negate(h);
    const V4 parallel = Equal(d, Zero());
    // A segment parallel to a slab must lie inside it.
    if (Mask(And(parallel, Or(Less(p, negH), Greater(p, h)))) & 7) return false;
    // Divide rather than multiply by a reciprocal: a face exactly at the segment's end must give
    // exactly 1.
    const V4 t1 = Div(Sub(negH, p), d);
    const V4 t2 = Div(Sub(h, p), d);
    const V4 swapped = Greater(t1, t2);  // entering through the +h face
    V4 lo = Select(swapped, t2, t1), hi = Select(swapped, t1, t2);
    lo = Select(parallel, Splat(-INFINITY), lo);
    hi = Select(parallel, Splat(INFINITY), hi);
    const float enter = Max3(lo), exit = Min3(hi);
    if (enter > exit || exit < 0.0f) return false;
    if (enter <= 0.0f) {
        fraction = 0.0f;
        normal = r.InsideNormal();
        return true;
    }
    if (!(enter <= maxFraction)) return false;
    // The first axis that reaches the entry fraction is the face entered.
    const int axis = __builtin_ctz(unsigned(Mask(Equal(lo, Splat(enter))) & 7));
    const float sign = (Mask(swapped) >> axis) & 1 ? 1.0f : -1.0f;
    fraction = enter;
    normal = float3(s.Rows[0][axis], s.Rows[1][axis], s.Rows[2][axis]) * sign;
    return true;
}

inline bool RayCapsule(const WorldShape& s, const QueryRay& r, float maxFraction, float& fraction, float3& normal) {
    const float3 a = detail::Row3(s.Rows[0]);
    const float3 u = detail::Row3(s.Rows[2]);
    const float len = s.Rows[2][3], radius = s.Rows[0][3], radiusSq = s.Rows[1][3];
    const float3& start = r.Start;
    const float3& delta = r.Delta;
    float3 m = start - a;
    float md = math::dot(m, u);
    float proj = math::clamp(md, 0.0f, len);
    if (math::distancesq(start, a + u * proj) <= radiusSq) {
        fraction = 0.0f;
        normal = r.InsideNormal();
        return true;
    }
    // The first point within Radius of the axis line, if it lies beside the inner segment, is where
    // the capsule is entered; otherwise the ray can only enter through the cap on that side.
    float dd = math::dot(delta, u);
    float3 mp = m - u * md;
    float3 dp = delta - u * dd;
    float qa = math::dot(dp, dp);
    float qc = math::dot(mp, mp) - radiusSq;
    float side = md;  // where along the axis the ray comes within reach
    if (qc > 0.0f) {
        if (qa == 0.0f) return false;  // parallel to the axis, outside its reach
        float qb = math::dot(mp, dp);
        if (qb >= 0.0f) return false;  // moving away from the axis line
        float disc = qb * qb - qa * qc;
        if (disc < 0.0f) return false;
        float t = (-qb - std::sqrt(disc)) / qa;
        if (!(t <= maxFraction)) return false;
        side = md + t * dd;
        if (side >= 0.0f && side <= len) {
            fraction = t;
            normal = math::normalizesafe(r.At(t) - (a + u * side));
            return true;
        }
    }
    float t;
    const float3 cap = side < 0.0f ? a : detail::Row3(s.Rows[1]);
    if (!detail::RaySphereOutside(r, cap, radius, maxFraction, t)) return false;
    fraction = t;
    normal = math::normalizesafe(r.At(t) - cap);
    return true;
}

inline bool RayShape(const WorldShape& s, const QueryRay& r, float maxFraction, float& fraction, float3& normal) {
    switch (s.Type()) {
    case ColliderShapeType::Box: return RayBox(s, r, maxFraction, fraction, normal);
    case ColliderShapeType::Capsule: return RayCapsule(s, r, maxFraction, fraction, normal);
    case ColliderShapeType::Sphere:
    default: return RaySphere(s, r, maxFraction, fraction, normal);
    }
}

// A sphere query prepared once.
struct QuerySphere {
    float3 Center;
    float Radius;
    float RadiusSq;
    V4 CenterV;  // w = 0

    QuerySphere(const float3& center, float radius)
        : Center(center), Radius(radius), RadiusSq(radius * radius), CenterV(Set(center.x, center.y, center.z, 0.0f)) {}
};

inline bool SphereShape(const WorldShape& s, const QuerySphere& q) {
    switch (s.Type()) {
    case ColliderShapeType::Box: {
        const V4 rel = Sub(q.CenterV, Load(s.Center));
        const V4 r0 = Load(s.Rows[0]), r1 = Load(s.Rows[1]), r2 = Load(s.Rows[2]);
        const V4 p = Add(Add(Mul(r0, Broadcast<0>(rel)), Mul(r1, Broadcast<1>(rel))), Mul(r2, Broadcast<2>(rel)));
        const V4 h = LastLanes(r0, r1, r2);
        V4 excess = Max(Sub(Abs(p), h), Zero());
        excess = Mul(excess, excess);
        float e[4];
        Store(e, excess);
        return (e[0] + e[1]) + e[2] <= q.RadiusSq;
    }
    case ColliderShapeType::Capsule: {
        const float3 a = detail::Row3(s.Rows[0]);
        const float3 u = detail::Row3(s.Rows[2]);
        float along = math::clamp(math::dot(q.Center - a, u), 0.0f, s.Rows[2][3]);
        float r = s.Rows[0][3] + q.Radius;
        return math::distancesq(q.Center, a + u * along) <= r * r;
    }
    case ColliderShapeType::Sphere:
    default: {
        float r = s.Rows[0][0] + q.Radius;
        return math::distancesq(q.Center, s.CenterPoint()) <= r * r;
    }
    }
}

}  // namespace eng::shapetests
