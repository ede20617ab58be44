#pragma once
#include <cstdint>

namespace eng {

// What a render shape is drawn as. The first five match the renderer's ShapeKind one for one;
// a line is a segment along the shape's local z, as long as its z size (a tracer).
enum class RenderShapeType : uint8_t { Box, Cylinder, Sphere, Capsule, Plane, Line };
inline constexpr int RenderShapeTypeCount = 6;

}  // namespace eng
