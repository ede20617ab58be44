#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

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
    // marks[r * stride + i] = 1 for each point (xs[i], ys[r]) that IsWithin(reach); the other
    // marks (all 0 or 1) stay as they are. A block of a grid search's cells, four points at a
    // time where the processor can.
    void MarkWithin(const float* xs, int columns, const float* ys, int rows, int stride, float reach, uint8_t* marks) const;
    // How deep `self` and `other` overlap (negative: the gap between them), and the direction that
    // takes `self` out of `other`. Exact when one is a circle; two rectangles are parted along
    // the axis of least overlap.
    // Distance from the segment a-b to the edge (negative or zero when the segment enters).
    float DistanceFromSegment(const float2& a, const float2& b) const;
    static float Overlap(const AgentFootprint& self, const AgentFootprint& other, float2& away);
    // Whether Overlap's depth is above zero, and then its depth and direction. Two rectangles
    // are let go at the first axis that parts them by the rounding or more: most pairs a
    // neighbour search meets stand apart.
    static bool Overlapping(const AgentFootprint& self, const AgentFootprint& other, float& depth, float2& away);
};

}  // namespace eng
