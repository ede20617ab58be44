/*
 * Fills a collider's slots in order; a negative ShapeCount is refused too, so the write stays
 * inside Shapes.
 */
#include "engine/physics/PhysicsCollider.h"

namespace eng {

bool PhysicsCollider::Add(const ColliderShape& shape) {
    if (ShapeCount < 0 || ShapeCount >= MaxShapes) return false;
    Shapes[ShapeCount++] = shape;
    return true;
}

PhysicsCollider PhysicsCollider::Single(const ColliderShape& shape) {
    PhysicsCollider c;
    c.Add(shape);
    return c;
}

}  // namespace eng
