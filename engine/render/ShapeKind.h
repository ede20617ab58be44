#pragma once
#include <cstdint>

namespace eng {

// The simple shapes the renderer draws. Each fills the unit cube [-0.5, 0.5]^3 of its local
// space, so an instance's model matrix is trs(centre, rotation, size of its bounds):
//   Box       the cube itself;
//   Sphere    the inscribed sphere (an ellipsoid under uneven scale);
//   Cylinder  round about local y, flat ends at y = +-0.5;
//   Capsule   round about local y, radius half the smaller of the x and z sizes, as tall as the
//             y size; its end caps stay round whatever the height (an ellipsoid when the height
//             is below the width);
//   Plane     the unit square on y = 0, lit from +y (the ground).
enum class ShapeKind : uint8_t { Box, Cylinder, Sphere, Capsule, Plane };
inline constexpr int ShapeKindCount = 5;

}  // namespace eng
