#include "engine/navigation/AgentCellGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/ecs/JobSystem.h"

namespace eng {

bool AgentCellGrid::MovedInPlace(const std::vector<float2>& points) {
    size_t changed[MovesInPlace];
    size_t count = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (Coordinate(points[i].x) != cells_[i].x || Coordinate(points[i].y) != cells_[i].y) {
            if (count == MovesInPlace) return false;
            changed[count++] = i;
        }
    for (size_t k = 0; k < count; ++k) Move(changed[k], points[changed[k]]);
    return true;
}

void AgentCellGrid::Move(size_t i, const float2& p) {
    const Item item{Coordinate(p.x), Coordinate(p.y), int32_t(i)};
    if (item.x == cells_[i].x && item.y == cells_[i].y) return;
    const uint32_t from = bucketOf_[i], to = Bucket(item.x, item.y);
    cells_[i] = item;
    bucketOf_[i] = to;
    // Where the point sits now, and where it goes: each bucket keeps its points in point order.
    int32_t at = start_[from];
    while (items_[size_t(at)].index != item.index) ++at;
    if (from == to) {
        items_[size_t(at)] = item;
        return;
    }
    int32_t place = start_[to];
    while (place < start_[to + 1] && items_[size_t(place)].index < item.index) ++place;
    Item* const items = items_.data();
    if (from < to) {
        // The items between slide back one, and so do the starts of the buckets passed.
        std::copy(items + at + 1, items + place, items + at);
        items[place - 1] = item;
        for (uint32_t b = from + 1; b <= to; ++b) --start_[b];
    } else {
        std::copy_backward(items + place, items + at, items + at + 1);
        items[place] = item;
        for (uint32_t b = to + 1; b <= from; ++b) ++start_[b];
    }
}

void AgentCellGrid::Build(float cellSize, const std::vector<float2>& points) {
    const float inverse = std::isfinite(cellSize) && cellSize > 1e-4f ? 1.0f / cellSize : 1e4f;
    // About two buckets a point, a power of two.
    uint32_t buckets = 16;
    while (buckets < 2 * points.size() && buckets < (1u << 30)) buckets <<= 1;
    const size_t n = points.size();
    // The same cell size and every point still in its cell but a few: the grid would come out as
    // it stands, with those few moved. Most bodies do not move from one look to the next.
    if (!start_.empty() && inverse == inverseCell_ && buckets - 1 == mask_ && n == cells_.size() && MovedInPlace(points))
        return;
    inverseCell_ = inverse;
    mask_ = buckets - 1;

    start_.assign(size_t(buckets) + 1, 0);
    cells_.resize(n);
    bucketOf_.resize(n);
    items_.resize(n);
    cursor_.resize(buckets);
    if (n < ParallelFrom || JobSystem::WorkerCount() == 1) {
        for (size_t i = 0; i < n; ++i) Place(points, i);
        for (size_t i = 0; i < n; ++i) ++start_[bucketOf_[i] + 1];
        for (size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
        // Placed in point order, so each bucket lists its points in that order.
        for (size_t i = 0; i < n; ++i) items_[size_t(start_[bucketOf_[i]]++)] = cells_[i];
        // start_[b] served as the fill cursor and ended at the next bucket's start: shift back.
        std::copy_backward(start_.begin(), start_.end() - 1, start_.end());
        start_[0] = 0;
        return;
    }

    // The same counting sort in two passes on the workers. Bands are runs of buckets. First
    // each block of points hands its points to their bands, block after block, so each band
    // holds its points in point order; then each band sorts its own points into its buckets.
    // Every bucket comes out exactly as above.
    uint32_t shift = 0;
    while ((buckets >> shift) > uint32_t(Bands)) ++shift;
    const int blocks = int((n + PlaceBlock - 1) / PlaceBlock);
    bandCount_.assign(size_t(blocks) * Bands, 0);
    bandStart_.resize(size_t(Bands) + 1);
    sorting_.resize(n);
    struct Context {
        AgentCellGrid* grid;
        const std::vector<float2>* points;
        size_t n;
        uint32_t shift;
    } context{this, &points, n, shift};
    const Context* c = &context;
    JobSystem::ParallelFor(blocks, [c](int k) {
        AgentCellGrid& g = *c->grid;
        const size_t end = std::min(c->n, size_t(k + 1) * PlaceBlock);
        int32_t* count = &g.bandCount_[size_t(k) * Bands];
        for (size_t i = size_t(k) * PlaceBlock; i < end; ++i) {
            g.Place(*c->points, i);
            ++count[g.bucketOf_[i] >> c->shift];
        }
    });
    // Band by band, block by block: where each block's share of each band goes.
    int32_t at = 0;
    for (int band = 0; band < Bands; ++band) {
        bandStart_[size_t(band)] = at;
        for (int k = 0; k < blocks; ++k) {
            int32_t& slot = bandCount_[size_t(k) * Bands + size_t(band)];
            const int32_t count = slot;
            slot = at;
            at += count;
        }
    }
    bandStart_[Bands] = at;
    JobSystem::ParallelFor(blocks, [c](int k) {
        AgentCellGrid& g = *c->grid;
        const size_t end = std::min(c->n, size_t(k + 1) * PlaceBlock);
        int32_t* cursor = &g.bandCount_[size_t(k) * Bands];
        for (size_t i = size_t(k) * PlaceBlock; i < end; ++i) g.sorting_[size_t(cursor[g.bucketOf_[i] >> c->shift]++)] = int32_t(i);
    });
    JobSystem::ParallelFor(Bands, [c](int band) {
        AgentCellGrid& g = *c->grid;
        const uint32_t lo = uint32_t(band) << c->shift, hi = uint32_t(band + 1) << c->shift;
        const int32_t from = g.bandStart_[size_t(band)], to = g.bandStart_[size_t(band) + 1];
        for (int32_t k = from; k < to; ++k) ++g.start_[g.bucketOf_[size_t(g.sorting_[size_t(k)])]];
        int32_t next = from;
        for (uint32_t b = lo; b < hi; ++b) {
            const int32_t count = g.start_[b];
            g.start_[b] = next;
            g.cursor_[b] = next;
            next += count;
        }
        for (int32_t k = from; k < to; ++k) {
            const size_t i = size_t(g.sorting_[size_t(k)]);
            g.items_[size_t(g.cursor_[g.bucketOf_[i]]++)] = g.cells_[i];
        }
    });
    start_[buckets] = int32_t(n);
}

}  // namespace eng
