#pragma once
#include "engine/math/Math.h"

namespace eng {

// A segment from Start to End; both ends count.
struct RaycastInput {
    float3 Start = float3(0.0f);
    float3 End = float3(0.0f);
};

}  // namespace eng
