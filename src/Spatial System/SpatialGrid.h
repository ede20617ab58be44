#pragma once
#include <cmath>
#include <cstdint>

#include "Helpers/GroundBounds.h"
#include "Spatial System/SnapshotArray.h"
#include "engine/math/Math.h"

// A uniform grid on the ground plane (x, z) over the snapshot's positions, so that a sphere query
// visits the entries of nearby cells instead of the whole snapshot. Entries whose x or z is not
// finite sit in a side list that every query visits.
struct SpatialGrid {
    eng::float2 origin{0, 0};
    float cellSize = 0;
    int32_t dimsX = 0;
    int32_t dimsZ = 0;
    SnapshotArray<int32_t> cellStart;  // per cell into cellEntries, one extra at the end
    SnapshotArray<int32_t> cellEntries;  // snapshot indices, ascending within a cell
    SnapshotArray<int32_t> outside;

    // Rebuilt every frame into the storage of the last build: the bounds and each entry's cell are
    // worked out in parallel blocks, the counting sort over those cells is one quick pass.
    void Build(const SnapshotArray<eng::float3>& positions);
    // The same with the bounds of the entries on the ground (finite x and z) already tallied, in
    // snapshot order.
    void Build(const SnapshotArray<eng::float3>& positions, const GroundBounds& onGround);

    // Built in steps, so that the cells can be worked out in a pass over the entries that runs
    // anyway: Reshape, then each entry's cell into Cells (CellOf, or LeftOut for an entry that no
    // query wants listed), then Sort. Any shape lists every entry: one off the shape's rectangle
    // goes to the nearest cell, and the queries clamp to the rectangle alike. So the shape may
    // come from bounds tallied earlier (the frame before), at a small cost in cells visited.
    static constexpr int32_t LeftOut = -2;
    // About two entries per cell over the bounds, at most 512 cells a side.
    void Reshape(const GroundBounds& onGround);
    // The entry's cell, or -1 when x or z is not finite (the side list).
    int32_t CellOf(const eng::float3& p) const {
        return std::isfinite(p.x) && std::isfinite(p.z) ? Cell(p.z, origin.y, dimsZ) * dimsX + Cell(p.x, origin.x, dimsX)
                                                        : -1;
    }
    // Room for each of `count` entries' cells, kept from the last build.
    int32_t* Cells(int32_t count);
    // Lists the entries by the cells given: a counting sort, ascending snapshot order in each cell.
    void Sort();

    void Dispose();
    bool IsBuilt() const { return cellStart.IsCreated(); }
    bool IsShaped() const { return dimsX > 0; }
    // Whether the last build listed entry i (every entry, before any build).
    bool Lists(int32_t i) const { return !IsBuilt() || i >= cellOfEntry.length || cellOfEntry[i] != LeftOut; }

    // Calls visit(index) for a superset of the listed entries within `radius` of `center` (each
    // once), or returns false when the grid cannot narrow the query and the caller should scan
    // everything.
    template <class F>
    bool ForEachCandidate(const eng::float3& center, float radius, int32_t snapshotLength, F&& visit) const {
        const int32_t onGrid = cellEntries.length;
        return ForEachCandidateSlots(center, radius, snapshotLength, [&](int32_t begin, int32_t end) {
            for (int32_t k = begin; k < end; ++k) visit(k < onGrid ? cellEntries[k] : outside[k - onGrid]);
        });
    }

    // The same candidates as runs of slots, visitRun(begin, end): one per row of cells, then the
    // outside entries. Slot k is cellEntries[k], then outside[k - cellEntries.length].
    template <class F>
    bool ForEachCandidateSlots(const eng::float3& center, float radius, int32_t snapshotLength, F&& visitRun) const {
        if (!IsBuilt() || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.z)) return false;
        if (radius < 0) return true;  // nothing is that close
        // Padded so that rounding in the distance never drops an entry on the boundary.
        float pad = radius * 1e-5f + 1e-4f * (1.0f + std::fabs(center.x) + std::fabs(center.z));
        float r = radius + pad;
        int32_t x0 = Cell(center.x - r, origin.x, dimsX), x1 = Cell(center.x + r, origin.x, dimsX);
        int32_t z0 = Cell(center.z - r, origin.y, dimsZ), z1 = Cell(center.z + r, origin.y, dimsZ);
        if (int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) > int64_t(snapshotLength)) return false;
        // A row's cells are neighbours in cellEntries, so each row is one run.
        for (int32_t z = z0; z <= z1; ++z) visitRun(cellStart[z * dimsX + x0], cellStart[z * dimsX + x1 + 1]);
        if (outside.length > 0) visitRun(cellEntries.length, cellEntries.length + outside.length);
        return true;
    }

private:
    // Entries per block of the parallel passes; fixed, so the blocks are the same with any number
    // of workers.
    static constexpr int32_t BuildBlock = 2048;
    // Build's working storage, kept for its capacity.
    SnapshotArray<GroundBounds> blockBounds;
    SnapshotArray<int32_t> cellOfEntry;  // -1: in the side list, LeftOut: not listed
    SnapshotArray<int32_t> fill;

    int32_t Cell(float v, float o, int32_t dims) const {
        float c = std::floor((v - o) / cellSize);
        if (!(c >= 0)) return 0;
        if (c >= float(dims - 1)) return dims - 1;
        return int32_t(c);
    }
};
