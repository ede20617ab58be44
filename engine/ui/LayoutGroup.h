#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/UiRect.h"

namespace eng {

enum class LayoutDirection { Horizontal, Vertical, Grid };

// Arranges the active children of its object in order, from the top left, in place of their own
// placement: in a row (each child as wide as its sizeDelta), in a column, or in a grid of equal
// cells filling rows of `columns` (0: as many as fit the width).
class LayoutGroup : public Script {
public:
    LayoutDirection direction = LayoutDirection::Horizontal;
    float padding = 0.0f;
    float2 spacing{0.0f, 0.0f};
    float2 cellSize{100.0f, 100.0f};
    int32_t columns = 0;

    // The rectangles of children of the given sizes inside `parent`, in order.
    std::vector<UiRect> Arrange(const UiRect& parent, const std::vector<float2>& childSizes) const;

    static void Describe(ScriptType<LayoutGroup>& t) {
        t.Field("direction", &LayoutGroup::direction);
        t.Field("padding", &LayoutGroup::padding);
        t.Field("spacing", &LayoutGroup::spacing);
        t.Field("cellSize", &LayoutGroup::cellSize);
        t.Field("columns", &LayoutGroup::columns);
    }
};

}  // namespace eng
