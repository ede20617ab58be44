/*
 * Checks the interface's layout arithmetic on bare components, with no scene or GL context:
 * rectangles from anchors, the canvas scale for a screen size, and the arrangement of children in
 * a group. Results are compared with numbers worked out by hand. Y grows upwards, so a rectangle's
 * min is its lower-left corner and a parent's top is its max.y.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace eng {
namespace {

void ExpectRect(const UiRect& r, float2 min, float2 max, const char* what) {
    EXPECT_FLOAT_EQ(r.min.x, min.x) << what;
    EXPECT_FLOAT_EQ(r.min.y, min.y) << what;
    EXPECT_FLOAT_EQ(r.max.x, max.x) << what;
    EXPECT_FLOAT_EQ(r.max.y, max.y) << what;
}

TEST(RectTransformPlacement, AnchorsPivotOffsetAndSize) {
    const UiRect parent{{100, 50}, {500, 250}};  // 400 x 200
    struct Case {
        const char* name;
        float2 anchorMin, anchorMax, pivot, position, size;
        float2 min, max;
    };
    // Where the anchors differ, the size is added to the span between them: 400 x 200 with {-20,
    // -40} gives 380 x 160 around {300, 150}, so 110 to 490 across and 70 to 230 up.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130}, {350, 170}},
        {"top right corner, pivot at its own top right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20},
         {440, 220}, {490, 240}},
        {"bottom left, moved", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {60, 60}, {120, 80}, {180, 140}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 70}, {490, 230}},
        {"stretched across, fixed height at the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 30},
         {100, 60}, {500, 90}},
    };
    for (const Case& c : cases) {
        RectTransform t;
        t.anchorMin = c.anchorMin;
        t.anchorMax = c.anchorMax;
        t.pivot = c.pivot;
        t.anchoredPosition = c.position;
        t.sizeDelta = c.size;
        ExpectRect(t.RectIn(parent), c.min, c.max, c.name);
    }
}

// For 640 x 1440 the width ratio is 0.5 and the height ratio 2; halfway in log space gives 1,
// where a plain average would give 1.25. A screen of zero width is expected to give 1.
TEST(CanvasScale, MatchesWidthHeightOrBetweenInLogSpace) {
    Canvas canvas;
    canvas.referenceResolution = {1280, 720};
    struct Case {
        float match;
        float2 screen;
        float scale;
    };
    const Case cases[] = {
        {0.5f, {1280, 720}, 1.0f}, {0.5f, {2560, 1440}, 2.0f}, {0.0f, {640, 1440}, 0.5f},
        {1.0f, {640, 1440}, 2.0f}, {0.5f, {640, 1440}, 1.0f},  {0.5f, {0, 720}, 1.0f},
    };
    for (const Case& c : cases) {
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactor(c.screen), c.scale, 1e-5f) << c.match << " " << c.screen.x << "x" << c.screen.y;
    }
}

TEST(LayoutGroupArrangement, RowsColumnsAndGridsFromTheTopLeft) {
    const UiRect parent{{0, 0}, {300, 200}};
    LayoutGroup group;
    group.padding = 10;
    group.spacing = {5, 4};
    const std::vector<float2> sizes{{50, 20}, {70, 30}, {40, 40}};

    group.direction = LayoutDirection::Horizontal;
    auto row = group.Arrange(parent, sizes);
    // Tops line up at 200 - 10 = 190, and each child starts 5 after the one before: 60 + 5 = 65,
    // 135 + 5 = 140.
    ExpectRect(row[0], {10, 170}, {60, 190}, "row 0");
    ExpectRect(row[1], {65, 160}, {135, 190}, "row 1");
    ExpectRect(row[2], {140, 150}, {180, 190}, "row 2");

    group.direction = LayoutDirection::Vertical;
    auto column = group.Arrange(parent, sizes);
    ExpectRect(column[0], {10, 170}, {60, 190}, "column 0");
    ExpectRect(column[1], {10, 136}, {80, 166}, "column 1");
    ExpectRect(column[2], {10, 92}, {50, 132}, "column 2");

    group.direction = LayoutDirection::Grid;
    group.cellSize = {100, 50};
    // 280 wide inside the padding: two cells of 100 with 5 between, the third wraps.
    auto grid = group.Arrange(parent, sizes);
    ExpectRect(grid[0], {10, 140}, {110, 190}, "grid 0");
    ExpectRect(grid[1], {115, 140}, {215, 190}, "grid 1");
    ExpectRect(grid[2], {10, 86}, {110, 136}, "grid 2");
    // A fixed column count overrides wrapping: the third cell starts at 10 + 2 * 105 = 220 and
    // ends at 320, past the parent's edge at 300.
    group.columns = 3;
    ExpectRect(group.Arrange(parent, sizes)[2], {220, 140}, {320, 190}, "grid of three columns");
}

}  // namespace
}  // namespace eng
