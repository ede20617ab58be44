#pragma once
#include "engine/math/Math.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/UiRect.h"

namespace eng {

// Where an interface element sits in its parent's rectangle, in the canvas's reference units:
// anchors are fractions of the parent (0 left / bottom, 1 right / top); with both anchors at one
// point the element is `sizeDelta` big and its pivot sits `anchoredPosition` away from that point;
// with anchors apart it stretches with the parent, `sizeDelta` adding to the anchored span.
class RectTransform : public Script {
public:
    float2 anchorMin{0.5f, 0.5f};
    float2 anchorMax{0.5f, 0.5f};
    float2 pivot{0.5f, 0.5f};
    float2 anchoredPosition{0.0f, 0.0f};
    float2 sizeDelta{100.0f, 100.0f};

    UiRect RectIn(const UiRect& parent) const;

    static void Describe(ScriptType<RectTransform>& t) {
        t.Field("anchorMin", &RectTransform::anchorMin);
        t.Field("anchorMax", &RectTransform::anchorMax);
        t.Field("pivot", &RectTransform::pivot);
        t.Field("anchoredPosition", &RectTransform::anchoredPosition);
        t.Field("sizeDelta", &RectTransform::sizeDelta);
    }
};

}  // namespace eng
