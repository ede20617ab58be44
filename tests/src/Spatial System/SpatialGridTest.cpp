#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "Spatial System/SpatialGrid.h"
#include "engine/ecs/JobSystem.h"

using eng::float3;

// Entries so far apart that the grid's extent overflows the float range: the grid must still
// be a valid one (its cell counts are computed from inf / inf there) and find what is near.
TEST(SpatialGrid, ExtentBeyondTheFloatRangeGivesAValidGrid) {
    const float max = std::numeric_limits<float>::max();
    const std::vector<std::vector<float3>> cases = {
        {{-3e38f, 0, 0}, {3e38f, 0, 0}, {1, 0, 1}},
        {{0, 0, -3e38f}, {0, 0, 3e38f}, {1, 0, 1}},
        {{-max, 0, -max}, {max, 0, max}, {1, 0, 1}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        auto positions = SnapshotArray<float3>::Allocate(int32_t(cases[c].size()));
        for (size_t i = 0; i < cases[c].size(); ++i) positions[int32_t(i)] = cases[c][i];
        SpatialGrid grid;
        grid.Build(positions);
        EXPECT_GE(grid.dimsX, 1);
        EXPECT_LE(grid.dimsX, 513);
        EXPECT_GE(grid.dimsZ, 1);
        EXPECT_LE(grid.dimsZ, 513);
        bool nearFound = false;
        grid.ForEachCandidate({1, 0, 1}, 2.0f, positions.length, [&](int32_t i) { nearFound = nearFound || i == 2; });
        EXPECT_TRUE(nearFound);
        grid.Dispose();
        positions.Dispose();
    }
}

// A snapshot of several build blocks: the grid built on several workers must be the one built on
// one, and still list exactly what the linear scan finds.
TEST(SpatialGrid, BuiltInBlocksOnManyWorkersMatchesOneWorkerAndTheLinearScan) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-300, 300);
    const int32_t n = 9000;
    auto positions = SnapshotArray<float3>::Allocate(n);
    for (int32_t i = 0; i < n; ++i) positions[i] = {coord(rng), 0, coord(rng)};
    positions[17] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    positions[4500] = {std::numeric_limits<float>::infinity(), 0, 1};
    positions[8999] = positions[3];  // coincident, in another block

    auto cells = [](const SpatialGrid& g) {
        return std::vector<int32_t>(g.cellEntries.begin(), g.cellEntries.end());
    };
    auto starts = [](const SpatialGrid& g) { return std::vector<int32_t>(g.cellStart.begin(), g.cellStart.end()); };
    SpatialGrid one, many;
    eng::JobSystem::SetWorkerCount(1);
    one.Build(positions);
    eng::JobSystem::SetWorkerCount(4);
    many.Build(positions);
    many.Build(positions);  // a rebuild into the kept storage gives the same grid
    // Bounds tallied elsewhere in pieces of their own (as the spatial system's chunks), merged in order.
    GroundBounds onGround;
    for (int32_t begin = 0; begin < n; begin += 777) {
        GroundBounds piece;
        for (int32_t i = begin; i < std::min(n, begin + 777); ++i)
            if (std::isfinite(positions[i].x) && std::isfinite(positions[i].z)) piece.Add(positions[i].x, positions[i].z);
        onGround.Merge(piece);
    }
    SpatialGrid tallied;
    tallied.Build(positions, onGround);
    eng::JobSystem::SetWorkerCount(0);
    for (const SpatialGrid* g : {&many, &tallied}) {
        EXPECT_EQ(one.origin, g->origin);
        EXPECT_EQ(one.cellSize, g->cellSize);
        EXPECT_EQ(one.dimsX, g->dimsX);
        EXPECT_EQ(one.dimsZ, g->dimsZ);
        EXPECT_EQ(starts(one), starts(*g));
        EXPECT_EQ(cells(one), cells(*g));
    }
    tallied.Dispose();
    ASSERT_EQ(many.outside.Length(), 2);
    EXPECT_EQ(many.outside[0], 17);
    EXPECT_EQ(many.outside[1], 4500);

    for (int q = 0; q < 40; ++q) {
        const float3 centre = q < 5 ? positions[q] : float3(coord(rng), 0, coord(rng));
        const float radius = std::uniform_real_distribution<float>(0, 60)(rng);
        std::set<int32_t> expected, got;
        for (int32_t i = 0; i < n; ++i) {
            const float3 d = positions[i] - centre;
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= radius) expected.insert(i);
        }
        ASSERT_TRUE(many.ForEachCandidate(centre, radius, n, [&](int32_t i) {
            const float3 d = positions[i] - centre;
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= radius) EXPECT_TRUE(got.insert(i).second);
        }));
        ASSERT_EQ(got, expected) << "query " << q;
    }
    one.Dispose();
    many.Dispose();
    positions.Dispose();
}

// Built in steps with the shape of other bounds (the frame before's, in the battle): entries off
// that rectangle, entries left out and entries off the ground. Every query must still find
// exactly the listed entries within reach, as the linear scan over them does; shaped by the
// entries' own bounds, the steps must give the grid Build gives.
TEST(SpatialGrid, ShapedByOtherBoundsStillListsEveryListedEntryWithinReach) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> coord(-300, 300);
    const int32_t n = 3000;
    auto positions = SnapshotArray<float3>::Allocate(n);
    std::vector<bool> listed(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        positions[i] = {coord(rng), coord(rng) * 0.01f, coord(rng)};
        listed[size_t(i)] = rng() % 3 != 0;
    }
    positions[5] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    positions[6] = {0, 0, -std::numeric_limits<float>::infinity()};
    listed[5] = listed[6] = true;
    positions[7] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    listed[7] = false;  // left out, though off the ground

    auto bounds = [](float x0, float z0, float x1, float z1, int32_t count) {
        GroundBounds b;
        b.Add(x0, z0);
        b.Add(x1, z1);
        b.count = count;
        return b;
    };
    GroundBounds own;
    for (int32_t i = 0; i < n; ++i)
        if (std::isfinite(positions[i].x) && std::isfinite(positions[i].z)) own.Add(positions[i].x, positions[i].z);
    struct Case {
        const char* name;
        GroundBounds shape;
    };
    const Case cases[] = {
        {"own bounds", own},
        {"inside the entries", bounds(-50, -40, 60, 30, 2000)},
        {"beside the entries", bounds(400, 400, 900, 420, 3000)},
        {"a single point", bounds(10, 10, 10, 10, 1)},
        {"far more cells", bounds(-300, -300, 300, 300, 200000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpatialGrid grid;
        grid.Reshape(c.shape);
        int32_t* cells = grid.Cells(n);
        for (int32_t i = 0; i < n; ++i) cells[i] = listed[size_t(i)] ? grid.CellOf(positions[i]) : SpatialGrid::LeftOut;
        grid.Sort();
        ASSERT_EQ(grid.outside.Length(), 2);
        EXPECT_EQ(grid.outside[0], 5);
        EXPECT_EQ(grid.outside[1], 6);
        for (int32_t c0 = 0; c0 < grid.dimsX * grid.dimsZ; ++c0)
            EXPECT_TRUE(std::is_sorted(grid.cellEntries.begin() + grid.cellStart[c0], grid.cellEntries.begin() + grid.cellStart[c0 + 1]));
        for (int q = 0; q < 60; ++q) {
            const float3 centre = q < 5 ? positions[q * 100] : float3(coord(rng) * 1.5f, 0, coord(rng) * 1.5f);
            const float radius = std::uniform_real_distribution<float>(0, 80)(rng);
            std::set<int32_t> expected, got;
            auto within = [&](int32_t i) {
                const float3 d = positions[i] - centre;
                return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= radius;
            };
            for (int32_t i = 0; i < n; ++i)
                if (listed[size_t(i)] && within(i)) expected.insert(i);
            // No cap on the cells a query may visit, so that every query goes through the grid.
            ASSERT_TRUE(grid.ForEachCandidate(centre, radius, std::numeric_limits<int32_t>::max(), [&](int32_t i) {
                EXPECT_TRUE(listed[size_t(i)]) << i;
                if (within(i)) {
                    EXPECT_TRUE(got.insert(i).second);
                }
            }));
            ASSERT_EQ(got, expected) << "query " << q;
        }
        if (&c == &cases[0]) {
            // Everything listed: the steps give what Build gives.
            for (int32_t i = 0; i < n; ++i) cells[i] = grid.CellOf(positions[i]);
            grid.Sort();
            SpatialGrid built;
            built.Build(positions);
            EXPECT_EQ(std::vector<int32_t>(built.cellStart.begin(), built.cellStart.end()),
                      std::vector<int32_t>(grid.cellStart.begin(), grid.cellStart.end()));
            EXPECT_EQ(std::vector<int32_t>(built.cellEntries.begin(), built.cellEntries.end()),
                      std::vector<int32_t>(grid.cellEntries.begin(), grid.cellEntries.end()));
            built.Dispose();
        }
        grid.Dispose();
    }
    positions.Dispose();
}
