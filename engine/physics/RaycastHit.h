#pragma once
#include <cstdint>

#include "engine/ecs/Entity.h"
#include "engine/math/Math.h"

namespace eng {

struct RaycastHit {
    eng::Entity Entity;
    int32_t BodyIndex = -1;
    float3 Position = float3(0.0f);
    // 0 at Start, 1 at End.
    float Fraction = 0.0f;
    // Unit surface normal at the hit; a ray starting inside a shape gets the reversed ray direction.
    float3 Normal = float3(0.0f);
};

}  // namespace eng
