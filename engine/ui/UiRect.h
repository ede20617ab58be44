#pragma once
#include <algorithm>

#include "engine/math/Math.h"

namespace eng {

// An axis-aligned rectangle of the interface, origin at the bottom left, y up (like the pointer).
struct UiRect {
    float2 min{0.0f};
    float2 max{0.0f};

    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    float2 Size() const { return max - min; }
    float2 Centre() const { return (min + max) * 0.5f; }
    bool Empty() const { return !(max.x > min.x && max.y > min.y); }
    // Inclusive at the bottom left, exclusive at the top right, so neighbours share no point.
    bool Contains(float2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    UiRect Scaled(float factor) const { return {min * factor, max * factor}; }
};

}  // namespace eng
