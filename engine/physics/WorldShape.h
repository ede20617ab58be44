#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/physics/ColliderShape.h"

namespace eng {

// A collider shape placed in the world, with what the exact tests need worked out once when the
// body is added. Rows are four floats, 16-byte aligned, so the queries load them whole. The first
// cache line holds all an exact test reads:
//   Center: the centre, and the type (as 0, 1 or 2) in lane 3.
//   Box: Rows[j] holds component j of the box's three unit axes (the transposed rotation), so the
//        box-space coordinates of v are Rows[0] * v.x + Rows[1] * v.y + Rows[2] * v.z; lane 3 of
//        Rows[j] is the half-extent along axis j.
//   Capsule: Rows[0] and Rows[1] are the ends A and B of the inner segment, Rows[2] the unit axis
//        from A to B; lane 3 holds the radius, its square and the segment's length.
//   Sphere: Rows[0] holds the radius and its square.
// The second holds the bounds (lane 3 is 0), read only for bodies of several shapes.
struct alignas(16) WorldShape {
    float Center[4] = {0, 0, 0, 0};
    float Rows[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    float Min[4] = {0, 0, 0, 0};  // world bounds
    float Max[4] = {0, 0, 0, 0};
    float HalfSegment = 0.0f;  // capsule: half length of the inner segment
    float Unused[7] = {};

    ColliderShapeType Type() const { return ColliderShapeType(int32_t(Center[3])); }
    // Sphere and capsule.
    float Radius() const { return Type() == ColliderShapeType::Capsule ? Rows[0][3] : Rows[0][0]; }
    float RadiusSq() const { return Type() == ColliderShapeType::Capsule ? Rows[1][3] : Rows[0][1]; }
    float CapsuleLength() const { return Rows[2][3]; }

    // basis: the body's unit axes; scale: the body's (uniform) scale.
    static WorldShape Place(const ColliderShape& shape, const float4x4& localToWorld, const glm::mat3& basis,
                            float scale);
    // The same, into a default-constructed out (fields a type does not use are left as they are).
    static void Place(const ColliderShape& shape, const float4x4& localToWorld, const glm::mat3& basis, float scale,
                      WorldShape& out);

    bool IsFinite() const;
    // Widens the bounds by pad on every side.
    void Pad(float pad);

    float3 CenterPoint() const { return float3(Center[0], Center[1], Center[2]); }
    float3 BoundsMin() const { return float3(Min[0], Min[1], Min[2]); }
    float3 BoundsMax() const { return float3(Max[0], Max[1], Max[2]); }

    // First point of the segment start + t * delta, t in [0, maxFraction], inside the closed shape.
    // A start inside gives t = 0 and the reversed direction as normal.
    bool CastRay(const float3& start, const float3& delta, float maxFraction, float& fraction,
                 float3& normal) const;
    // Touching counts.
    bool OverlapsSphere(const float3& center, float radius) const;
};

static_assert(sizeof(WorldShape) == 128 && offsetof(WorldShape, Min) == 64);

}  // namespace eng
