#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

// Points grouped by the square cell they fall in, so that a neighbour search visits the cells
// around a spot instead of every point. Cells are hashed into buckets: a far-flung point costs no
// more than a near one, and each bucket keeps its points in the order they were given, so every
// search visits them in one fixed order. Rebuilt each step into storage it keeps.
class AgentCellGrid {
public:
    // `points` must be finite; a non-positive or non-finite cell size is taken as a tiny one.
    // Left as it is when the points still fall in the cells of the last build, but for a few
    // that are moved.
    void Build(float cellSize, const std::vector<float2>& points);
    // Whether Build keeps to the calling thread for this many points (more go to the workers).
    static bool BuildsOnOneThread(size_t points) { return points < ParallelFrom; }

    // Whether point i of the last build would fall in the same cell at p: when every point that
    // moved still does, a new build over the same count and cell size leaves the grid as it is.
    bool HoldsCell(size_t i, const float2& p) const {
        return i < cells_.size() && Coordinate(p.x) == cells_[i].x && Coordinate(p.y) == cells_[i].y;
    }

    // Point i of the last build now stands at p: the grid comes out as a build over the moved
    // points (same count, same cell size) would make it. Cheap for a few points that change
    // cell; a build is cheaper when many do.
    void Move(size_t i, const float2& p);

    // visit(index) for every point whose cell is one of the 3 x 3 around p's, cell by cell.
    // Within the cell size of p, nothing is missed.
    template <class F>
    void ForEachNear(const float2& p, F&& visit) const {
        if (start_.empty()) return;
        const int32_t cx = Coordinate(p.x), cy = Coordinate(p.y);
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t x = cx + dx;
            // The three cells of a column sit in three buckets in a row, so one run of items
            // holds them, bucket after bucket: cell by cell, as three separate looks would go.
            const uint32_t b = Bucket(x, cy - 1);
            if (b + 3 <= mask_ + 1) {
                for (int32_t k = start_[b]; k < start_[b + 3]; ++k) {
                    const Item& item = items_[size_t(k)];
                    if (item.x == x && uint32_t(item.y - (cy - 1)) <= 2u) visit(item.index);
                }
                continue;
            }
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const int32_t y = cy + dy;
                const uint32_t c = Bucket(x, y);
                for (int32_t k = start_[c]; k < start_[c + 1]; ++k)
                    if (items_[size_t(k)].x == x && items_[size_t(k)].y == y) visit(items_[size_t(k)].index);
            }
        }
    }

    // visit(index) for every point whose cell meets the box from lo to hi, each once.
    template <class F>
    void ForEachInBox(const float2& lo, const float2& hi, F&& visit) const {
        if (start_.empty()) return;
        const int32_t x0 = Coordinate(lo.x), x1 = Coordinate(hi.x), y0 = Coordinate(lo.y), y1 = Coordinate(hi.y);
        if (x1 < x0 || y1 < y0) return;
        // A box of more cells than points: every point is looked at once instead.
        if (int64_t(x1 - x0 + 1) * int64_t(y1 - y0 + 1) > int64_t(items_.size())) {
            for (const Item& item : cells_)
                if (item.x >= x0 && item.x <= x1 && item.y >= y0 && item.y <= y1) visit(item.index);
            return;
        }
        // Here the box has no more cells than there are points, so a column of it spans fewer
        // buckets than there are: its cells' buckets run side by side, one run of items per
        // column unless it wraps round the end.
        const uint32_t span = uint32_t(y1 - y0);
        for (int32_t x = x0; x <= x1; ++x) {
            const uint32_t b = Bucket(x, y0);
            if (b + span + 1 <= mask_ + 1) {
                for (int32_t k = start_[b]; k < start_[b + span + 1]; ++k) {
                    const Item& item = items_[size_t(k)];
                    if (item.x == x && uint32_t(item.y - y0) <= span) visit(item.index);
                }
                continue;
            }
            for (int32_t y = y0; y <= y1; ++y) {
                const uint32_t c = Bucket(x, y);
                for (int32_t k = start_[c]; k < start_[c + 1]; ++k)
                    if (items_[size_t(k)].x == x && items_[size_t(k)].y == y) visit(items_[size_t(k)].index);
            }
        }
    }

private:
    struct Item {
        int32_t x, y, index;
    };
    // floor(v / cell) clamped to the cell range, the product taken in double (exact for two
    // floats). Inline, with the floor taken by truncation: it runs twice for every point placed
    // and every search.
    int32_t Coordinate(float v) const {
        const double c = double(v) * double(inverseCell_);
        if (!(c >= double(-CellRange))) return -CellRange;  // NaN goes to the low end too
        if (c >= double(CellRange - 2)) return CellRange - 2;
        const int32_t t = int32_t(c);  // towards zero; one less below zero unless exact
        return t - int32_t(double(t) > c);
    }
    // When no more than MovesInPlace points fall in another cell than this grid has for them
    // (same count assumed), moves those and gives true.
    bool MovedInPlace(const std::vector<float2>& points);
    static constexpr size_t MovesInPlace = 8;
    void Place(const std::vector<float2>& points, size_t i) {
        const Item item{Coordinate(points[i].x), Coordinate(points[i].y), int32_t(i)};
        cells_[i] = item;
        bucketOf_[i] = Bucket(item.x, item.y);
    }
    // Cell coordinates stay well inside int32, so the neighbours of a cell never wrap onto it.
    static constexpr int32_t CellRange = 1 << 30;
    // Fewer points are sorted on the calling thread; more in blocks and bands on the workers.
    static constexpr size_t ParallelFrom = 4096;
    static constexpr size_t PlaceBlock = 2048;
    static constexpr int Bands = 64;
    // Cells of one column go to buckets in a row (see ForEachNear); columns are scattered.
    uint32_t Bucket(int32_t x, int32_t y) const {
        uint32_t column = uint32_t(x) * 73856093u;
        column ^= column >> 16;
        return (column * 19349663u + uint32_t(y)) & mask_;
    }

    float inverseCell_ = 1.0f;
    uint32_t mask_ = 0;
    std::vector<int32_t> start_;  // per bucket, its first item; one extra at the end
    std::vector<Item> items_;     // grouped by bucket, in point order within one
    std::vector<Item> cells_;     // per point, its cell
    std::vector<uint32_t> bucketOf_;  // per point, its cell's bucket
    std::vector<int32_t> cursor_;     // per bucket, where its next point goes
    std::vector<int32_t> bandCount_;  // per block and band, its count, then where it goes
    std::vector<int32_t> bandStart_;  // per band, where its points start in sorting_
    std::vector<int32_t> sorting_;    // points grouped by band, in point order within one
};

}  // namespace eng
