#include "engine/navigation/AgentFootprint.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/navigation/AgentShape.h"

namespace eng {

namespace {

float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Half the widths of a shape along two local directions; each of its axes is turned once for both.
float2 ReachAlong(const ColliderShape& s, const float3& first, const float3& second) {
    switch (s.Type) {
        case ColliderShapeType::Box: {
            const float3 x = math::rotate(s.Orientation, float3(1, 0, 0));
            const float3 y = math::rotate(s.Orientation, float3(0, 1, 0));
            const float3 z = math::rotate(s.Orientation, float3(0, 0, 1));
            auto along = [&](const float3& direction) {
                return std::fabs(math::dot(x, direction)) * s.HalfExtents.x + std::fabs(math::dot(y, direction)) * s.HalfExtents.y +
                       std::fabs(math::dot(z, direction)) * s.HalfExtents.z;
            };
            return {along(first), along(second)};
        }
        case ColliderShapeType::Capsule: {
            const float half = std::max(0.5f * s.Height - s.Radius, 0.0f);
            const float3 y = math::rotate(s.Orientation, float3(0, 1, 0));
            return {std::fabs(math::dot(y, first)) * half + s.Radius, std::fabs(math::dot(y, second)) * half + s.Radius};
        }
        case ColliderShapeType::Sphere: break;
    }
    return {s.Radius, s.Radius};
}

// Half the width of a rectangle seen along a unit direction.
float Projection(const AgentFootprint& f, const float2& direction) {
    return f.HalfExtents.x * std::fabs(math::dot(f.Axis, direction)) +
           f.HalfExtents.y * std::fabs(math::dot(f.SecondAxis(), direction));
}

// The largest gap between two rectangles along their four axes, with the way apart along its axis
// in `away`. Stops at the first axis whose gap reaches `enough`, returning that gap.
float LargestAxisGap(const AgentFootprint& self, const AgentFootprint& other, float enough, float2& away) {
    const float2 d = self.Centre - other.Centre;
    const float2 axes[4] = {self.Axis, self.SecondAxis(), other.Axis, other.SecondAxis()};
    float gap = -INFINITY;
    for (const float2& a : axes) {
        const float along = math::dot(d, a);
        const float g = std::fabs(along) - Projection(self, a) - Projection(other, a);
        if (g > gap) {
            gap = g;
            away = a * SignOf(along);
        }
        if (gap >= enough) return gap;
    }
    return gap;
}

}  // namespace

AgentFootprint AgentFootprint::OfCollider(const PhysicsCollider& collider, const AgentShape& shape,
                                          const float3& position, const quaternion& rotation, float scale) {
    const float3 first(1, 0, 0);
    const float3 second = shape.Type == AgentShapeType::Circle ? float3(0, 1, 0) : float3(0, 0, 1);
    float2 lo(INFINITY), hi(-INFINITY);
    for (int32_t i = 0; i < std::min(collider.ShapeCount, PhysicsCollider::MaxShapes); ++i) {
        const ColliderShape& s = collider.Shapes[i];
        float2 centre(math::dot(s.Center, first), math::dot(s.Center, second));
        const float2 reach = ReachAlong(s, first, second);
        lo = math::min(lo, centre - reach);
        hi = math::max(hi, centre + reach);
    }
    AgentFootprint f;
    const float2 middle = (lo + hi) * 0.5f;
    f.Centre = shape.PlaneCoordinates(position + math::rotate(rotation, first * middle.x + second * middle.y) * scale);
    f.HalfExtents = (hi - lo) * 0.5f * std::fabs(scale);
    const float2 axis = shape.PlaneCoordinates(math::rotate(rotation, first));
    if (math::lengthsq(axis) > 1e-12f) {
        f.Axis = math::normalize(axis);
    } else {
        // The first axis stands upright: the second one still lies in the plane.
        const float2 other = shape.PlaneCoordinates(math::rotate(rotation, second));
        f.Axis = math::lengthsq(other) > 1e-12f ? math::normalize(float2(other.y, -other.x)) : float2(1, 0);
    }
    return f;
}

bool AgentFootprint::IsFinite() const {
    return std::isfinite(Centre.x) && std::isfinite(Centre.y) && std::isfinite(Axis.x) && std::isfinite(Axis.y) &&
           std::isfinite(HalfExtents.x) && std::isfinite(HalfExtents.y) && std::isfinite(Rounding);
}

float AgentFootprint::DistanceFrom(const float2& p, float2& outward) const {
    const float2 v = SecondAxis();
    const float2 d = p - Centre;
    const float2 local(math::dot(d, Axis), math::dot(d, v));
    const float2 q(std::fabs(local.x) - HalfExtents.x, std::fabs(local.y) - HalfExtents.y);
    if (q.x > 0.0f || q.y > 0.0f) {
        const float2 out(std::max(q.x, 0.0f) * SignOf(local.x), std::max(q.y, 0.0f) * SignOf(local.y));
        const float length = math::length(out);
        outward = (Axis * out.x + v * out.y) / length;
        return length - Rounding;
    }
    // Inside the rectangle: out through the nearest side.
    if (q.x >= q.y) {
        outward = Axis * SignOf(local.x);
        return q.x - Rounding;
    }
    outward = v * SignOf(local.y);
    return q.y - Rounding;
}

void AgentFootprint::MarkWithin(const float* xs, int columns, const float* ys, int rows, int stride, float reach,
                                uint8_t* marks) const {
#if defined(__SSE2__)
    // DistanceFrom(p) < reach, lane by lane, with the very operations DistanceFrom does: the
    // products along a row's own y are the same in every lane, and the square root is exact.
    const __m128 centreX = _mm_set1_ps(Centre.x);
    const __m128 axisX = _mm_set1_ps(Axis.x), secondX = _mm_set1_ps(-Axis.y);
    const __m128 halfX = _mm_set1_ps(HalfExtents.x), halfY = _mm_set1_ps(HalfExtents.y);
    const __m128 rounding = _mm_set1_ps(Rounding), limit = _mm_set1_ps(reach);
    const __m128 zero = _mm_setzero_ps();
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    // The last one to three points of a row go in a copy, filled out with the last of them.
    float tail[4];
    const int whole = columns & ~3;
    for (int k = 0; k < 4 && whole < columns; ++k) tail[k] = xs[whole + std::min(k, columns - whole - 1)];
    for (int r = 0; r < rows; ++r) {
        const float dy = ys[r] - Centre.y;
        const __m128 alongY = _mm_set1_ps(dy * Axis.y), acrossY = _mm_set1_ps(dy * Axis.x);
        uint8_t* row = marks + size_t(r) * size_t(stride);
        for (int i = 0; i < columns; i += 4) {
            const __m128 dx = _mm_sub_ps(_mm_loadu_ps(i < whole ? xs + i : tail), centreX);
            const __m128 localX = _mm_add_ps(_mm_mul_ps(dx, axisX), alongY);
            const __m128 localY = _mm_add_ps(_mm_mul_ps(dx, secondX), acrossY);
            const __m128 qx = _mm_sub_ps(_mm_and_ps(localX, magnitude), halfX);
            const __m128 qy = _mm_sub_ps(_mm_and_ps(localY, magnitude), halfY);
            const __m128 outside = _mm_or_ps(_mm_cmpgt_ps(qx, zero), _mm_cmpgt_ps(qy, zero));
            // std::max(q, 0): zero only where q < 0, so a NaN stays NaN.
            const __m128 ox = _mm_andnot_ps(_mm_cmplt_ps(qx, zero), qx);
            const __m128 oy = _mm_andnot_ps(_mm_cmplt_ps(qy, zero), qy);
            const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy)));
            const __m128 xFirst = _mm_cmpge_ps(qx, qy);
            const __m128 nearest = _mm_or_ps(_mm_and_ps(xFirst, qx), _mm_andnot_ps(xFirst, qy));
            const __m128 edge = _mm_or_ps(_mm_and_ps(outside, length), _mm_andnot_ps(outside, nearest));
            const int within = _mm_movemask_ps(_mm_cmplt_ps(_mm_sub_ps(edge, rounding), limit));
            // Marks are 0 or 1: or-ing in the answer sets the cells within and leaves the rest.
            const int lanes = std::min(columns - i, 4);
            for (int k = 0; k < lanes; ++k) row[i + k] |= uint8_t((within >> k) & 1);
        }
    }
#else
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < columns; ++i)
            if (IsWithin(float2(xs[i], ys[r]), reach)) marks[size_t(r) * size_t(stride) + size_t(i)] = 1;
#endif
}

float AgentFootprint::DistanceFromSegment(const float2& a, const float2& b) const {
    const float2 v = SecondAxis();
    const float2 la(math::dot(a - Centre, Axis), math::dot(a - Centre, v));
    const float2 lb(math::dot(b - Centre, Axis), math::dot(b - Centre, v));
    // Does the segment cross the rectangle? Clip it against both slabs.
    float t0 = 0.0f, t1 = 1.0f;
    const float2 d = lb - la;
    bool crosses = true;
    for (int axis = 0; axis < 2 && crosses; ++axis) {
        const float start = axis == 0 ? la.x : la.y, step = axis == 0 ? d.x : d.y;
        const float e = axis == 0 ? HalfExtents.x : HalfExtents.y;
        if (std::fabs(step) < 1e-12f) {
            crosses = std::fabs(start) <= e;
        } else {
            float u0 = (-e - start) / step, u1 = (e - start) / step;
            if (u0 > u1) std::swap(u0, u1);
            t0 = std::max(t0, u0);
            t1 = std::min(t1, u1);
            crosses = t0 <= t1;
        }
    }
    if (crosses) return -Rounding;
    // Apart: the nearest pair has an end of the segment or a corner of the rectangle in it.
    float2 out;
    float best = std::min(DistanceFrom(a, out), DistanceFrom(b, out)) + Rounding;
    const float lengthSq = math::lengthsq(d);
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            const float2 corner(sx * HalfExtents.x, sy * HalfExtents.y);
            const float t = lengthSq > 0.0f ? std::clamp(math::dot(corner - la, d) / lengthSq, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, math::length(la + d * t - corner));
        }
    return best - Rounding;
}

float AgentFootprint::Overlap(const AgentFootprint& self, const AgentFootprint& other, float2& away) {
    if (self.IsCircle()) return self.Rounding - other.DistanceFrom(self.Centre, away);
    if (other.IsCircle()) {
        float depth = other.Rounding - self.DistanceFrom(other.Centre, away);
        away = -away;
        return depth;
    }
    return self.Rounding + other.Rounding - LargestAxisGap(self, other, INFINITY, away);
}


bool AgentFootprint::Overlapping(const AgentFootprint& self, const AgentFootprint& other, float& depth, float2& away) {
    if (self.IsCircle() || other.IsCircle()) {
        depth = Overlap(self, other, away);
        return depth > 0.0f;
    }
    // As in Overlap, axis by axis; the gap there is the largest of these, so once one axis
    // parts them by the rounding, the depth cannot come out above zero.
    const float rounding = self.Rounding + other.Rounding;
    const float gap = LargestAxisGap(self, other, rounding, away);
    if (gap >= rounding) return false;
    depth = rounding - gap;
    return depth > 0.0f;
}

}  // namespace eng
