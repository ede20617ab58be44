#pragma once
#include "engine/math/Math.h"

namespace eng {

// A sound that comes from a place in the world: full level within `minDistance` of the listener,
// falling as minDistance / distance beyond it, and gone at `maxDistance` (the last quarter of the
// range fades to nothing, so the edge is not a step).
struct SpatialSound {
    float3 position{0.0f};
    float minDistance = 1;
    float maxDistance = 500;
};

}  // namespace eng
