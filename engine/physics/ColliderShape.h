#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/math/Math.h"

namespace eng {

enum class ColliderShapeType : int32_t { Sphere = 0, Box = 1, Capsule = 2 };

// One primitive of a body, placed in the body's local space (before the body's scale).
//   Sphere:  Center, Radius.
//   Box:     Center, Orientation, HalfExtents.
//   Capsule: Center, Orientation, Radius, Height. It runs along its local y axis (turned by
//            Orientation); Height is the total height including both caps, so the inner segment is
//            Height - 2 * Radius long (a Height below 2 * Radius gives a sphere).
struct ColliderShape {
    ColliderShapeType Type = ColliderShapeType::Sphere;
    float3 Center = float3(0.0f);
    quaternion Orientation = math::identity();
    float Radius = 0.5f;
    float3 HalfExtents = float3(0.5f);
    float Height = 2.0f;

    static ColliderShape Sphere(const float3& center, float radius);
    static ColliderShape Box(const float3& center, const float3& halfExtents,
                             const quaternion& orientation = math::identity());
    static ColliderShape Capsule(const float3& center, float radius, float height,
                                 const quaternion& orientation = math::identity());
    // Capsule along local x (0), y (1) or z (2), as authoring tools name the direction.
    static ColliderShape CapsuleAlongAxis(const float3& center, float radius, float height, int axis);
};

static_assert(std::is_trivially_copyable_v<ColliderShape>);

}  // namespace eng
