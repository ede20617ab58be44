#include "engine/graphics/RenderShapes.h"

namespace eng {

bool RenderShapes::Add(const RenderShape& shape) {
    if (ShapeCount >= MaxShapes) return false;
    Shapes[ShapeCount++] = shape;
    return true;
}

}  // namespace eng
