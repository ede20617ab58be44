#pragma once
#include "engine/math/Math.h"

namespace eng {

// Per-entity colouring the game decides (which side a unit is on, whether it is a wreck).
// `Colour` multiplies the entity's tinted shapes, `Brightness` all of its shapes. Baked as
// white and 1 beside every RenderShapes; entities without one are drawn as authored.
struct RenderTint {
    float4 Colour{1.0f};
    float Brightness = 1.0f;
};

}  // namespace eng
