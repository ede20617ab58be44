#pragma once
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
    bool IsWithin(const float2& p, float reach) const;
    // How deep `self` and `other` overlap (negative: the gap between them), and the direction that
    // takes `self` out of `other`. Exact when one is a circle; two rectangles are parted along
    // the axis of least overlap.
    // Distance from the segment a-b to the edge (negative or zero when the segment enters).
    float DistanceFromSegment(const float2& a, const float2& b) const;
    static float Overlap(const AgentFootprint& self, const AgentFootprint& other, float2& away);
};

}  // namespace eng
