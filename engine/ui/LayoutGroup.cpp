/*
 * Places a row, column or grid of children inside a parent rectangle from its top left corner. It
 * takes only sizes and hands back one rectangle per size in the same order, so the caller can pair
 * them by index.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<UiRect> LayoutGroup::Arrange(const UiRect& parent, const std::vector<float2>& sizes) const {
    std::vector<UiRect> out;
    out.reserve(sizes.size());
    const float left = parent.min.x + padding;
    const float top = parent.max.y - padding;
    float2 cursor{left, top};
    int perRow = columns;
    // One spacing is added to the room because the last cell needs none after it: width 330,
    // padding 10, cells of 100 and spacing 5 give 315 / 105, so 3 columns. At least 1 is kept, as
    // the grid divides by this number.
    if (direction == LayoutDirection::Grid && perRow <= 0) {
        const float room = parent.Width() - 2.0f * padding + spacing.x;
        const float step = cellSize.x + spacing.x;
        perRow = step > 0.0f ? std::max(1, static_cast<int>(std::floor(room / step))) : 1;
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        switch (direction) {
        case LayoutDirection::Horizontal: {
            const float2 size = sizes[i];
            out.push_back({{cursor.x, top - size.y}, {cursor.x + size.x, top}});
            cursor.x += size.x + spacing.x;
            break;
        }
        case LayoutDirection::Vertical: {
            const float2 size = sizes[i];
            out.push_back({{left, cursor.y - size.y}, {left + size.x, cursor.y}});
            cursor.y -= size.y + spacing.y;
            break;
        }
        case LayoutDirection::Grid: {
            const int column = static_cast<int>(i) % perRow;
            const int row = static_cast<int>(i) / perRow;
            const float x = left + static_cast<float>(column) * (cellSize.x + spacing.x);
            // Rows go down while y points up, so a later row has a smaller y. The grid ignores the
            // children's own sizes.
            const float y = top - static_cast<float>(row) * (cellSize.y + spacing.y);
            out.push_back({{x, y - cellSize.y}, {x + cellSize.x, y}});
            break;
        }
        }
    }
    return out;
}

}  // namespace eng
