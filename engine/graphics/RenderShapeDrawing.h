#pragma once
#include "engine/graphics/RenderShapeDefinition.h"
#include "engine/graphics/RenderShapes.h"
#include "engine/graphics/RenderTint.h"
#include "engine/render/ShapeRenderer.h"

namespace eng {

// The steps every drawer of render shapes shares, so that a shape looks the same whether it is
// baked into an entity or read off a scene object: authored entry to shape, tint to colour,
// line to its two ends.
class RenderShapeDrawing {
public:
    // The shape an authored entry makes; false (and `out` untouched) for one with no extent,
    // which would draw nothing at best and divide by zero in the ray cast.
    static bool Build(const RenderShapeDefinition& definition, RenderShape& out);

    // The shape's colour under its entity's or object's tint.
    static float4 Colour(const RenderShape& shape, const RenderTint& tint) {
        const float4 colour = shape.Tinted ? shape.Colour * tint.Colour : shape.Colour;
        return float4(float3(colour) * tint.Brightness, colour.a);
    }

    // A line shape drawn with the world matrix `model` (world * shape.Local) as its two ends.
    static void LineEnds(const float4x4& model, const float4& colour, LineVertex* ends) {
        ends[0] = {math::transform(model, float3(0, 0, -0.5f)), colour};
        ends[1] = {math::transform(model, float3(0, 0, 0.5f)), colour};
    }
};

}  // namespace eng
