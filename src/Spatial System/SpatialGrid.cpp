#include "Spatial System/SpatialGrid.h"

#include <algorithm>

namespace {
bool OnGrid(const eng::float3& p) { return std::isfinite(p.x) && std::isfinite(p.z); }
}  // namespace

void SpatialGrid::Build(const SnapshotArray<eng::float3>& positions) {
    Dispose();
    const int32_t n = positions.length;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    int32_t onGrid = 0;
    for (int32_t i = 0; i < n; ++i) {
        const eng::float3& p = positions[i];
        if (!OnGrid(p)) continue;
        if (onGrid++ == 0) {
            minX = maxX = p.x;
            minZ = maxZ = p.z;
        } else {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
    }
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

    cellStart = SnapshotArray<int32_t>::Allocate(dimsX * dimsZ + 1);
    cellEntries = SnapshotArray<int32_t>::Allocate(onGrid);
    outside = SnapshotArray<int32_t>::Allocate(n - onGrid);
    // Counting sort keeps ascending snapshot order inside each cell.
    auto cellOf = [&](const eng::float3& p) { return Cell(p.z, origin.y, dimsZ) * dimsX + Cell(p.x, origin.x, dimsX); };
    for (int32_t i = 0; i < n; ++i)
        if (OnGrid(positions[i])) ++cellStart[cellOf(positions[i]) + 1];
    for (int32_t c = 0; c < dimsX * dimsZ; ++c) cellStart[c + 1] += cellStart[c];
    SnapshotArray<int32_t> fill = SnapshotArray<int32_t>::Allocate(dimsX * dimsZ);
    int32_t outsideCount = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!OnGrid(positions[i])) {
            outside[outsideCount++] = i;
            continue;
        }
        int32_t c = cellOf(positions[i]);
        cellEntries[cellStart[c] + fill[c]++] = i;
    }
    fill.Dispose();
}

void SpatialGrid::Dispose() {
    if (cellStart.IsCreated()) cellStart.Dispose();
    if (cellEntries.IsCreated()) cellEntries.Dispose();
    if (outside.IsCreated()) outside.Dispose();
    dimsX = dimsZ = 0;
}
