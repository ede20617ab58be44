#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/graphics/RenderShapeDetail.h"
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
    RenderShapeDetail Detail = RenderShapeDetail::Always;
};

// What an entity looks like: up to MaxShapes shapes drawn at its world matrix each frame. Plain
// data so that it lives in chunks and is copied with templates.
struct RenderShapes {
    static constexpr int32_t MaxShapes = 8;

    RenderShape Shapes[MaxShapes];
    int16_t ShapeCount = 0;
    // How far from the entity's origin its shapes reach as the template places them (parts at
    // rest), in centimetres: how big the entity stands on screen is told by it. Fixed point so
    // that the component keeps its size: chunks, and with them the order the battle meets its
    // units in, are laid out by component sizes.
    uint16_t RestReachCm = 0;

    // False (and nothing changes) when all slots are taken. `placement` is where the shape's
    // part stands at rest in the entity's space (identity for the entity's own shapes).
    bool Add(const RenderShape& shape, const float4x4& placement = float4x4(1.0f));
    // RestReachCm in world units at scale 1.
    float RestReach() const { return float(RestReachCm) * 0.01f; }
};

static_assert(std::is_trivially_copyable_v<RenderShapes>);
static_assert(sizeof(RenderShapes) == RenderShapes::MaxShapes * sizeof(RenderShape) + 4, "see RestReachCm");

}  // namespace eng
