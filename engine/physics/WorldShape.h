#pragma once
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/physics/ColliderShape.h"

namespace eng {

// A collider shape placed in the world, with what the exact tests need precomputed.
struct WorldShape {
    ColliderShapeType Type = ColliderShapeType::Sphere;
    float3 Center = float3(0.0f);
    float Radius = 0.0f;
    // Box: unit axes and half-extents. Capsule: Axis[1] is the unit axis, HalfSegment the half
    // length of the inner segment.
    float3 Axis[3] = {float3(1, 0, 0), float3(0, 1, 0), float3(0, 0, 1)};
    float3 HalfExtents = float3(0.0f);
    float HalfSegment = 0.0f;
    float3 Min = float3(0.0f);
    float3 Max = float3(0.0f);

    // basis: the body's unit axes; scale: the body's (uniform) scale.
    static WorldShape Place(const ColliderShape& shape, const float4x4& localToWorld, const glm::mat3& basis,
                            float scale);

    bool IsFinite() const;

    // First point of the segment start + t * delta, t in [0, maxFraction], inside the closed shape.
    // A start inside gives t = 0 and the reversed direction as normal.
    bool CastRay(const float3& start, const float3& delta, float maxFraction, float& fraction,
                 float3& normal) const;
    // Touching counts.
    bool OverlapsSphere(const float3& center, float radius) const;
};

}  // namespace eng
