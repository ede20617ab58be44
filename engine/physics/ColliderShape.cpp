/*
 * Each factory starts from the struct's defaults and overwrites only the fields its kind of shape
 * uses; sizes are stored as given, with no range check.
 */
#include "engine/physics/ColliderShape.h"

namespace eng {

ColliderShape ColliderShape::Sphere(const float3& center, float radius) {
    ColliderShape s;
    s.Type = ColliderShapeType::Sphere;
    s.Center = center;
    s.Radius = radius;
    return s;
}

ColliderShape ColliderShape::Box(const float3& center, const float3& halfExtents, const quaternion& orientation) {
    ColliderShape s;
    s.Type = ColliderShapeType::Box;
    s.Center = center;
    s.HalfExtents = halfExtents;
    s.Orientation = orientation;
    return s;
}

ColliderShape ColliderShape::Capsule(const float3& center, float radius, float height,
                                     const quaternion& orientation) {
    ColliderShape s;
    s.Type = ColliderShapeType::Capsule;
    s.Center = center;
    s.Radius = radius;
    s.Height = height;
    s.Orientation = orientation;
    return s;
}

// A turn of -90 degrees about z carries +y to +x, and one of +90 degrees about x carries +y to +z.
// Any axis other than 0 and 2, not just 1, leaves the capsule along y.
ColliderShape ColliderShape::CapsuleAlongAxis(const float3& center, float radius, float height, int axis) {
    // Turn local y onto the requested axis.
    quaternion q = axis == 0   ? math::rotateZ(-0.5f * math::PI)
                   : axis == 2 ? math::rotateX(0.5f * math::PI)
                               : math::identity();
    return Capsule(center, radius, height, q);
}

}  // namespace eng
