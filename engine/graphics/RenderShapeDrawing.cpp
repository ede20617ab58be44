/*
 * Turns an authored shape entry into the form drawn, with its placement folded into one matrix.
 */
#include "engine/graphics/RenderShapeDrawing.h"

namespace eng {

bool RenderShapeDrawing::Build(const RenderShapeDefinition& d, RenderShape& out) {
    const bool line = d.shape == RenderShapeType::Line;
    // Written as !(size > 0) so that a NaN size is refused too.
    if (line ? !(d.size.z > 0) : !(d.size.x > 0 && d.size.y > 0 && d.size.z > 0)) return false;
    out.Type = d.shape;
    out.Local = math::trs(d.offset, d.rotation, line ? float3(1, 1, d.size.z) : d.size);
    out.Colour = float4(d.colour, 1.0f);
    out.Tinted = d.tintBySide;
    out.Detail = d.detail;
    return true;
}

}  // namespace eng
