#include "engine/navigation/AgentCellGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/ecs/JobSystem.h"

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

    const size_t n = points.size();
    start_.assign(size_t(buckets) + 1, 0);
    cells_.resize(n);
    bucketOf_.resize(n);
    items_.resize(n);
    const int bands = std::clamp(JobSystem::WorkerCount(), 1, MaxBands);
    if (n < ParallelFrom || bands == 1) {
        for (size_t i = 0; i < n; ++i) Place(points, i);
        for (size_t i = 0; i < n; ++i) ++start_[bucketOf_[i] + 1];
        for (size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
        // Placed in point order, so each bucket lists its points in that order.
        for (size_t i = 0; i < n; ++i) items_[size_t(start_[bucketOf_[i]]++)] = cells_[i];
        // start_[b] served as the fill cursor and ended at the next bucket's start: shift back.
        for (size_t b = start_.size() - 1; b > 0; --b) start_[b] = start_[b - 1];
        start_[0] = 0;
        return;
    }

    // The same counting sort in bands of buckets: every band looks at every point in point
    // order and takes those of its own buckets, so each bucket comes out exactly as above.
    struct Context {
        AgentCellGrid* grid;
        const std::vector<float2>* points;
        size_t n;
        uint32_t buckets;
        int bands;
    } context{this, &points, n, buckets, bands};
    const Context* c = &context;
    const int blocks = int((n + PlaceBlock - 1) / PlaceBlock);
    JobSystem::ParallelFor(blocks, [c](int k) {
        const size_t end = std::min(c->n, size_t(k + 1) * PlaceBlock);
        for (size_t i = size_t(k) * PlaceBlock; i < end; ++i) c->grid->Place(*c->points, i);
    });
    auto band = [c](int k, uint32_t& lo, uint32_t& hi) {
        lo = uint32_t(uint64_t(c->buckets) * uint64_t(k) / uint64_t(c->bands));
        hi = uint32_t(uint64_t(c->buckets) * uint64_t(k + 1) / uint64_t(c->bands));
    };
    bandTotal_.resize(size_t(bands) + 1);
    JobSystem::ParallelFor(bands, [c, band](int k) {
        uint32_t lo, hi;
        band(k, lo, hi);
        AgentCellGrid& g = *c->grid;
        int32_t total = 0;
        for (size_t i = 0; i < c->n; ++i) {
            const uint32_t b = g.bucketOf_[i];
            if (b >= lo && b < hi) ++g.start_[b], ++total;
        }
        g.bandTotal_[size_t(k) + 1] = total;
    });
    bandTotal_[0] = 0;
    for (size_t k = 1; k < bandTotal_.size(); ++k) bandTotal_[k] += bandTotal_[k - 1];
    cursor_.resize(buckets);
    JobSystem::ParallelFor(bands, [c, band](int k) {
        uint32_t lo, hi;
        band(k, lo, hi);
        AgentCellGrid& g = *c->grid;
        int32_t at = g.bandTotal_[size_t(k)];
        for (uint32_t b = lo; b < hi; ++b) {
            const int32_t count = g.start_[b];
            g.start_[b] = at;
            g.cursor_[b] = at;
            at += count;
        }
        for (size_t i = 0; i < c->n; ++i) {
            const uint32_t b = g.bucketOf_[i];
            if (b >= lo && b < hi) g.items_[size_t(g.cursor_[b]++)] = g.cells_[i];
        }
    });
    start_[buckets] = int32_t(n);
}

}  // namespace eng
