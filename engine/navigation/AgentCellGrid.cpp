#include "engine/navigation/AgentCellGrid.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Cell coordinates stay well inside int32, so the neighbours of a cell never wrap onto it.
constexpr int32_t CellRange = 1 << 30;
}  // namespace

int32_t AgentCellGrid::Coordinate(float v) const {
    // Clamped in double: in float, CellRange - 2 rounds up to 2^30 (and NaN goes to the low end).
    double c = std::floor(double(v) * double(inverseCell_));
    if (!(c >= double(-CellRange))) return -CellRange;
    return int32_t(std::min(c, double(CellRange - 2)));
}

void AgentCellGrid::Build(float cellSize, const std::vector<float2>& points) {
    inverseCell_ = std::isfinite(cellSize) && cellSize > 1e-4f ? 1.0f / cellSize : 1e4f;
    // About two buckets a point, a power of two.
    uint32_t buckets = 16;
    while (buckets < 2 * points.size() && buckets < (1u << 30)) buckets <<= 1;
    mask_ = buckets - 1;

    start_.assign(size_t(buckets) + 1, 0);
    cells_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        Item item{Coordinate(points[i].x), Coordinate(points[i].y), int32_t(i)};
        cells_[i] = item;
        ++start_[Bucket(item.x, item.y) + 1];
    }
    for (size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
    // Placed in point order, so each bucket lists its points in that order.
    items_.resize(points.size());
    for (const Item& item : cells_) {
        uint32_t b = Bucket(item.x, item.y);
        // start_[b] serves as the fill cursor and ends at the next bucket's start...
        items_[size_t(start_[b]++)] = item;
    }
    // ...so shift the starts back by one bucket.
    for (size_t b = start_.size() - 1; b > 0; --b) start_[b] = start_[b - 1];
    start_[0] = 0;
}

}  // namespace eng
