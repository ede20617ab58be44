#pragma once
#include <cstdint>

namespace eng {

// At which sizes on screen a render shape is drawn. A model far enough away to stand only a few
// pixels tall drops its Near shapes (limbs too thin to see) and shows its Far ones instead (a
// coarse stand-in for them); Always shapes show at every size. The values are bits of the two
// levels an entity is drawn at, so a shape is drawn when its bits hold the entity's level.
enum class RenderShapeDetail : uint8_t { Near = 1, Far = 2, Always = 3 };

inline bool DrawnAt(RenderShapeDetail shape, RenderShapeDetail level) {
    return (uint8_t(shape) & uint8_t(level)) != 0;
}

}  // namespace eng
