#pragma once
#include "engine/math/Math.h"

namespace eng {

// Where one part of an animated model stands relative to its parent part.
struct NodePose {
    float3 position{0, 0, 0};
    quaternion rotation = math::identity();
    float scale = 1;

    float4x4 ToMatrix() const { return math::trs(position, rotation, scale); }
};

}  // namespace eng
