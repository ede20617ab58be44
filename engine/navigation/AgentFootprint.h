#pragma once
#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"
#include "engine/physics/PhysicsCollider.h"

namespace eng {

struct AgentShape;

// What a body covers of its agent's plane of motion: a rectangle (centre, first axis, half extents
// along that axis and its left-hand perpendicular) grown on every side by a rounding radius. A
// circle is a rectangle of no extent.
struct AgentFootprint {
    float2 Centre{0.0f, 0.0f};
    float2 Axis{1.0f, 0.0f};  // unit length
    float2 HalfExtents{0.0f, 0.0f};
    float Rounding = 0.0f;

    static AgentFootprint Circle(const float2& centre, float radius) { return {centre, {1.0f, 0.0f}, {0.0f, 0.0f}, radius}; }
    // The rectangle round a collider's shapes in the body's own axes (so one box gives exactly its
    // sides), placed by the body's transform; only the turn about the plane's normal counts.
    static AgentFootprint OfCollider(const PhysicsCollider& collider, const AgentShape& shape, const float3& position,
                                     const quaternion& rotation, float scale);

    float2 SecondAxis() const { return {-Axis.y, Axis.x}; }
    bool IsCircle() const { return HalfExtents.x == 0.0f && HalfExtents.y == 0.0f; }
    float BoundingRadius() const { return math::length(HalfExtents) + Rounding; }
    // False when p is surely farther than `reach` from the edge: a cheap test before the exact one.
    bool MayReach(const float2& p, float reach) const {
        const float r = BoundingRadius() + reach;
        return math::lengthsq(p - Centre) < r * r;
    }
    bool IsFinite() const;

    // Signed distance from p to the edge (negative inside), and the outward direction there. On
    // the centre itself the way out is along the first axis.
    float DistanceFrom(const float2& p, float2& outward) const;
    // The same answer as DistanceFrom(p) < reach, without the square root unless p lies close to
    // that line: grid searches ask this of many points.
    bool IsWithin(const float2& p, float reach) const {
        const float2 v = SecondAxis();
        const float2 d = p - Centre;
        const float2 local(math::dot(d, Axis), math::dot(d, v));
        const float2 q(std::fabs(local.x) - HalfExtents.x, std::fabs(local.y) - HalfExtents.y);
        if (!(q.x > 0.0f || q.y > 0.0f)) return (q.x >= q.y ? q.x : q.y) - Rounding < reach;
        // The signs DistanceFrom gives its outward vector change none of the sums below.
        const float2 out(std::max(q.x, 0.0f), std::max(q.y, 0.0f));
        // Far from the line, squares decide: with both terms not negative, their rounding is a
        // few parts in ten million, well inside the margin. Near it, DistanceFrom's own sum decides.
        const float limit = reach + Rounding;
        const float limitSquared = limit * limit;
        if (reach >= 0.0f && Rounding >= 0.0f && limitSquared > 1e-30f && limitSquared < 1e30f) {
            const float squared = out.x * out.x + out.y * out.y;
            if (squared > limitSquared * 1.0001f) return false;
            if (squared < limitSquared * 0.9999f) return true;
        }
        return math::length(out) - Rounding < reach;
    }
    // How deep `self` and `other` overlap (negative: the gap between them), and the direction that
    // takes `self` out of `other`. Exact when one is a circle; two rectangles are parted along
    // the axis of least overlap.
    // For a grid of cells (origin lo, edge h), visit(y, from, to) for each row of cells x0..x1,
    // y0..y1 with the run of cells whose centres may be within `reach` (IsWithin): every cell
    // left out surely is not. Saves testing the corners of the square round a long body.
    template <class F>
    void ForEachRunWithin(const float2& lo, float h, int32_t x0, int32_t x1, int32_t y0, int32_t y1, float reach,
                          F&& visit) const;
    // Distance from the segment a-b to the edge (negative or zero when the segment enters).
    float DistanceFromSegment(const float2& a, const float2& b) const;
    static float Overlap(const AgentFootprint& self, const AgentFootprint& other, float2& away);
};

template <class F>
void AgentFootprint::ForEachRunWithin(const float2& lo, float h, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                                      float reach, F&& visit) const {
    // Within reach lies inside the rectangle grown by the rounding and the reach. The margin is
    // more than float rounding can cross at coordinates below Plain; beyond them, whole rows.
    const float2 v = SecondAxis();
    const float2 e(std::fabs(HalfExtents.x), std::fabs(HalfExtents.y));
    const float grow = std::fabs(Rounding) + std::fabs(reach) + 0.05f;
    const float rx = std::fabs(Axis.x) * e.x + std::fabs(v.x) * e.y + grow;
    const float ry = std::fabs(Axis.y) * e.x + std::fabs(v.y) * e.y + grow;
    constexpr float Plain = 1e5f;
    const bool plain = std::fabs(Centre.x) < Plain && std::fabs(Centre.y) < Plain && std::fabs(lo.x) < Plain &&
                       std::fabs(lo.y) < Plain && rx < Plain && ry < Plain && h > 0.0f;
    if (!plain) {
        for (int32_t y = y0; y <= y1; ++y) visit(y, x0, x1);
        return;
    }
    y0 = std::max(y0, int32_t(std::floor((Centre.y - ry - lo.y) / h)));
    y1 = std::min(y1, int32_t(std::floor((Centre.y + ry - lo.y) / h)));
    for (int32_t y = y0; y <= y1; ++y) {
        // Across the row: |Axis.x dx + Axis.y dy| <= e.x + grow, and the same along v.
        const float dy = lo.y + (float(y) + 0.5f) * h - Centre.y;
        float left = -rx, right = rx;
        auto clip = [&](float k, float m, float limit) {
            if (std::fabs(k) < 0.01f) {
                if (std::fabs(m) > limit + std::fabs(k) * rx) left = 1.0f, right = -1.0f;
                return;
            }
            float u0 = (-limit - m) / k, u1 = (limit - m) / k;
            if (u0 > u1) std::swap(u0, u1);
            left = std::max(left, u0), right = std::min(right, u1);
        };
        clip(Axis.x, Axis.y * dy, e.x + grow);
        clip(v.x, v.y * dy, e.y + grow);
        if (left > right) continue;
        const int32_t from = std::max(x0, int32_t(std::floor((Centre.x + left - lo.x) / h)));
        const int32_t to = std::min(x1, int32_t(std::floor((Centre.x + right - lo.x) / h)));
        if (from <= to) visit(y, from, to);
    }
}

}  // namespace eng
