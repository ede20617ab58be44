#pragma once
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/scene/ScriptType.h"

namespace eng {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

// The root of an interface: draws its object's subtree over the rendered scene. Its rectangle is
// the screen in reference units: the screen scaled so that `referenceResolution` fits, matching
// the width (0), the height (1) or between the two. Deactivating the object (or disabling the
// canvas) hides the whole interface under it.
class Canvas : public Script {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    float2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;
    // Higher orders draw over lower ones; equal ones in scene order.
    int32_t sortingOrder = 0;

    // Pixels per reference unit on a screen of `screen` pixels.
    float ScaleFactor(float2 screen) const;
    // Shows (true) or hides its object, and with it the interface under it; bindable to a button
    // as "SetActive", so that a button can open or close a canvas.
    void SetActive(bool active);

    static void Describe(ScriptType<Canvas>& t) {
        t.Field("renderMode", &Canvas::renderMode);
        t.Field("referenceResolution", &Canvas::referenceResolution);
        t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
        t.Field("sortingOrder", &Canvas::sortingOrder);
    }
};

}  // namespace eng
