#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace eng {

void Canvas::SetActive(bool active) { GetGameObject().SetActive(active); }

float Canvas::ScaleFactor(float2 screen) const {
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) || !(screen.x > 0.0f) ||
        !(screen.y > 0.0f))
        return 1.0f;
    // Mixed in log space, so that a screen twice as wide and half as high keeps the scale.
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace eng
