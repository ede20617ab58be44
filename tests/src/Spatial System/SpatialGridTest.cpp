#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Spatial System/SpatialGrid.h"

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
