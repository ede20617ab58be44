#include "engine/graphics/RenderShapes.h"

#include <algorithm>
#include <cmath>

namespace eng {

bool RenderShapes::Add(const RenderShape& shape, const float4x4& placement) {
    if (ShapeCount >= MaxShapes) return false;
    // The corners of the shape's unit cube; a line's x and y scale of 1 overstate it, harmlessly.
    const float4x4 m = placement * shape.Local;
    float reach = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const float3 p(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
        reach = std::max(reach, math::length(math::transform(m, p)));
    }
    const float cm = std::min(std::ceil(reach * 100.0f), 65535.0f);
    RestReachCm = std::max(RestReachCm, uint16_t(cm));
    Shapes[ShapeCount++] = shape;
    return true;
}

}  // namespace eng
