/*
 * Turns anchors, pivot and offsets into a rectangle within the parent's.
 */
#include "engine/ui/RectTransform.h"

namespace eng {

UiRect RectTransform::RectIn(const UiRect& parent) const {
    const float2 size = parent.Size();
    const float2 anchorLow = parent.min + size * anchorMin;
    const float2 anchorHigh = parent.min + size * anchorMax;
    // Across a parent from 0 to 200, anchors 0 and 1, sizeDelta -20 and a centred pivot give a
    // width of 180 from 10 to 190.
    const float2 own = (anchorHigh - anchorLow) + sizeDelta;
    const float2 pivotAt = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    const float2 low = pivotAt - own * pivot;
    return {low, low + own};
}

}  // namespace eng
