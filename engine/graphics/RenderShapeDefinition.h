#pragma once
#include "engine/graphics/RenderShapeDetail.h"
#include "engine/graphics/RenderShapeType.h"
#include "engine/math/Math.h"
#include "engine/scene/StructType.h"

namespace eng {

// One entry of a "RenderShapes" script: a simple shape placed in its object's space.
//   { "shape": "Box", "size": [3, 1.2, 6], "offset": [0, 0.6, 0], "rotation": [0, 0, 0],
//     "colour": [0.8, 0.8, 0.8], "tintBySide": true }
// `size` is the extent of the shape's bounds (see ShapeKind); a line uses only its z.
// `colour` is linear RGB; with `tintBySide` the entity's tint multiplies it. `detail` (Always,
// Near, Far) says at which sizes on screen it is drawn (see RenderShapeDetail).
struct RenderShapeDefinition {
    RenderShapeType shape = RenderShapeType::Box;
    float3 size{1, 1, 1};
    float3 offset{0, 0, 0};
    quaternion rotation = math::identity();
    float3 colour{1, 1, 1};
    bool tintBySide = false;
    RenderShapeDetail detail = RenderShapeDetail::Always;

    static void Describe(StructType<RenderShapeDefinition>& t) {
        t.Field("shape", &RenderShapeDefinition::shape);
        t.Field("size", &RenderShapeDefinition::size);
        t.Field("offset", &RenderShapeDefinition::offset);
        t.Field("rotation", &RenderShapeDefinition::rotation);
        t.Field("colour", &RenderShapeDefinition::colour);
        t.Field("tintBySide", &RenderShapeDefinition::tintBySide);
        t.Field("detail", &RenderShapeDefinition::detail);
    }
};

}  // namespace eng
