#pragma once
#include <cstdint>

#include "engine/math/Math.h"

namespace eng {

// A moving agent's way round the solid bodies that stand between it and its destination: the
// next point to head for while the straight way is blocked, looked for again every few steps.
struct AgentPath {
    float3 Waypoint{0.0f, 0.0f, 0.0f};
    int32_t StepsToReplan = 0;
    bool Detouring = false;
};

}  // namespace eng
