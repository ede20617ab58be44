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
    const float minX = all.minX, maxX = all.maxX, minZ = all.minZ, maxZ = all.maxZ;
    const int32_t onGrid = all.count;
    // About two entries per cell, at most 512 cells a side.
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
    const int32_t cellCount = dimsX * dimsZ;
    // Room for every entry on or off the grid and for the most cells this sizing gives n entries
    // (one per two entries, plus a row and a column), so a battle whose spread and losses change
    // from frame to frame keeps the storage it has.
    const int32_t mostCells = n / 2 + 1 + 2 * 513 + 1;
    cellStart.Reserve(mostCells + 1);
    fill.Reserve(mostCells);
    cellEntries.Reserve(n);
    outside.Reserve(n);

    cellOfEntry.Resize(n);
    eng::JobSystem::ParallelFor(blocks, [this, &positions](int b) {
        const int32_t begin = b * BuildBlock, end = std::min(positions.length, begin + BuildBlock);
        for (int32_t i = begin; i < end; ++i) {
            const eng::float3& p = positions[i];
            cellOfEntry[i] = OnGrid(p) ? Cell(p.z, origin.y, dimsZ) * dimsX + Cell(p.x, origin.x, dimsX) : -1;
        }
    });

    // Counting sort keeps ascending snapshot order inside each cell.
    cellStart.Resize(cellCount + 1);
    std::fill(cellStart.begin(), cellStart.end(), 0);
    cellEntries.Resize(onGrid);
    outside.Resize(n - onGrid);
    for (int32_t i = 0; i < n; ++i)
        if (cellOfEntry[i] >= 0) ++cellStart[cellOfEntry[i] + 1];
    for (int32_t c = 0; c < cellCount; ++c) cellStart[c + 1] += cellStart[c];
    fill.Resize(cellCount);
    std::copy(cellStart.begin(), cellStart.begin() + cellCount, fill.begin());
    int32_t outsideCount = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = cellOfEntry[i];
        if (c < 0)
            outside[outsideCount++] = i;
        else
            cellEntries[fill[c]++] = i;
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
