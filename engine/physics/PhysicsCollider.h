#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/physics/ColliderShape.h"

namespace eng {

// The collider component of a body: up to MaxShapes primitives that together act as one body
// (one entity, one query hit). Plain data so it can live in chunk storage and be copied with
// templates; an entity without it is not added to the physics world at the next rebuild.
struct PhysicsCollider {
    static constexpr int32_t MaxShapes = 8;

    ColliderShape Shapes[MaxShapes];
    int32_t ShapeCount = 0;

    // False (and nothing changes) when all slots are taken.
    bool Add(const ColliderShape& shape);

    static PhysicsCollider Single(const ColliderShape& shape);
};

static_assert(std::is_trivially_copyable_v<PhysicsCollider>);

}  // namespace eng
