#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/graphics/RenderShapeType.h"
#include "engine/math/Math.h"

namespace eng {

// One baked shape: where it sits in its entity's space and how it is coloured.
struct RenderShape {
    float4x4 Local{1.0f};  // trs(offset, rotation, size); a line's x and y scale are 1
    float4 Colour{1.0f};
    RenderShapeType Type = RenderShapeType::Box;
    bool Tinted = false;   // multiplied by the entity's RenderTint colour
    uint8_t Node = 0;      // the part of an animated model it sits on (0: the entity itself)
};

// What an entity looks like: up to MaxShapes shapes drawn at its world matrix each frame. Plain
// data so that it lives in chunks and is copied with templates.
struct RenderShapes {
    static constexpr int32_t MaxShapes = 8;

    RenderShape Shapes[MaxShapes];
    int32_t ShapeCount = 0;

    // False (and nothing changes) when all slots are taken.
    bool Add(const RenderShape& shape);
};

static_assert(std::is_trivially_copyable_v<RenderShapes>);

}  // namespace eng
