#pragma once
#include "engine/math/Math.h"

// Where a unit that can move should go; every such unit starts stopped.
struct TargetMovementComponent {
    eng::float3 moveTargetPosition{0, 0, 0};
    bool isStoped = true;
};
