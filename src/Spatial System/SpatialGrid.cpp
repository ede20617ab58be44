#include "Spatial System/SpatialGrid.h"

#include <algorithm>

#include "engine/ecs/JobSystem.h"

namespace {
bool OnGrid(const eng::float3& p) { return std::isfinite(p.x) && std::isfinite(p.z); }
}  // namespace

void SpatialGrid::Build(const SnapshotArray<eng::float3>& positions) {
    const int32_t n = positions.length;
    const int32_t blocks = std::max(1, (n + BuildBlock - 1) / BuildBlock);

    // Each block's bounds, merged in block order: equal values keep the earlier one, as in a
    // single pass over the entries.
    blockBounds.Resize(blocks);
    eng::JobSystem::ParallelFor(blocks, [this, &positions](int b) {
        GroundBounds r;
        const int32_t begin = b * BuildBlock, end = std::min(positions.length, begin + BuildBlock);
        for (int32_t i = begin; i < end; ++i)
            if (OnGrid(positions[i])) r.Add(positions[i].x, positions[i].z);
        blockBounds[b] = r;
    });
    GroundBounds all;
    for (int32_t b = 0; b < blocks; ++b) all.Merge(blockBounds[b]);
    Build(positions, all);
}

void SpatialGrid::Build(const SnapshotArray<eng::float3>& positions, const GroundBounds& all) {
    const int32_t n = positions.length;
    const int32_t blocks = std::max(1, (n + BuildBlock - 1) / BuildBlock);
    Reshape(all);
    Cells(n);
    eng::JobSystem::ParallelFor(blocks, [this, &positions](int b) {
        const int32_t begin = b * BuildBlock, end = std::min(positions.length, begin + BuildBlock);
        for (int32_t i = begin; i < end; ++i) cellOfEntry[i] = CellOf(positions[i]);
    });
    Sort();
}

void SpatialGrid::Reshape(const GroundBounds& all) {
    const float minX = all.minX, maxX = all.maxX, minZ = all.minZ, maxZ = all.maxZ;
    const int32_t onGrid = all.count;
    float extentX = std::max(maxX - minX, 1e-3f), extentZ = std::max(maxZ - minZ, 1e-3f);
    float cells = std::max(1.0f, float(onGrid) * 0.5f);
    cellSize = std::sqrt(extentX * extentZ / cells);
    cellSize = std::max({cellSize, extentX / 512.0f, extentZ / 512.0f, 1e-3f});
    if (!std::isfinite(cellSize)) cellSize = std::max(extentX, extentZ);
    origin = {minX, minZ};
    // Clamped before the cast: an extent beyond the float range (entries at -3e38 and +3e38)
    // makes this inf / inf, and a NaN or huge value cast to int is undefined.
    auto dims = [&](float extent) {
        const float d = extent / cellSize;
        return d >= 512.0f ? 513 : d >= 0.0f ? int32_t(d) + 1 : 1;
    };
    dimsX = dims(extentX);
    dimsZ = dims(extentZ);
    // Room for the most cells this sizing gives (one per two entries, plus a row and a column),
    // so a battle whose spread and losses change from frame to frame keeps the storage it has.
    const int32_t mostCells = onGrid / 2 + 1 + 2 * 513 + 1;
    cellStart.Reserve(mostCells + 1);
    fill.Reserve(mostCells);
}

int32_t* SpatialGrid::Cells(int32_t count) {
    // Room for every entry on or off the grid.
    cellEntries.Reserve(count);
    outside.Reserve(count);
    cellOfEntry.Resize(count);
    return cellOfEntry.begin();
}

void SpatialGrid::Sort() {
    // Counting sort keeps ascending snapshot order inside each cell.
    const int32_t n = cellOfEntry.length;
    const int32_t cellCount = dimsX * dimsZ;
    const int32_t* const cellOf = cellOfEntry.begin();
    cellStart.Resize(cellCount + 1);
    int32_t* const start = cellStart.begin();
    std::fill(start, start + cellCount + 1, 0);
    int32_t outsideCount = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = cellOf[i];
        if (c >= 0)
            ++start[c + 1];
        else if (c == -1)
            ++outsideCount;
    }
    for (int32_t c = 0; c < cellCount; ++c) start[c + 1] += start[c];
    cellEntries.Resize(start[cellCount]);
    outside.Resize(outsideCount);
    fill.Resize(cellCount);
    int32_t* const next = fill.begin();
    std::copy(start, start + cellCount, next);
    int32_t* const entries = cellEntries.begin();
    int32_t* const side = outside.begin();
    outsideCount = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = cellOf[i];
        if (c >= 0)
            entries[next[c]++] = i;
        else if (c == -1)
            side[outsideCount++] = i;
    }
}

void SpatialGrid::Dispose() {
    if (cellStart.IsCreated()) cellStart.Dispose();
    if (cellEntries.IsCreated()) cellEntries.Dispose();
    if (outside.IsCreated()) outside.Dispose();
    if (blockBounds.IsCreated()) blockBounds.Dispose();
    if (cellOfEntry.IsCreated()) cellOfEntry.Dispose();
    if (fill.IsCreated()) fill.Dispose();
    dimsX = dimsZ = 0;
}
