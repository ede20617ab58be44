#pragma once
#include "engine/math/Math.h"
#include "engine/scene/ScriptType.h"

namespace eng {

// Something the interface draws in its object's rectangle, in its colour ("color": [r, g, b],
// each 0 to 1) and opacity ("alpha"). A raycast target catches the pointer: the battlefield under
// it gets no taps (see UiSystem::IsPointerOverUI), also where it is fully transparent.
class Graphic : public Script {
public:
    float3 color{1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
    bool raycastTarget = true;

    float4 Colour() const { return {color, alpha}; }

    static void Describe(ScriptType<Graphic>& t) {
        t.Field("color", &Graphic::color);
        t.Field("alpha", &Graphic::alpha);
        t.Field("raycastTarget", &Graphic::raycastTarget);
    }

protected:
    Graphic() = default;
};

}  // namespace eng
