/*
 * Checks how a parallel loop cuts an index range into batches, with one worker and with fifteen.
 * The loop body counts the runs of each index and the batches overall, and the totals are read
 * once the call has returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/ecs/JobSystem.h"

using namespace eng;

TEST(JobSystem, ParallelForBatchCoversEveryIndexOnceInBatchesOfAtMostTheSize) {
    struct Case {
        int count, batchSize;
    };
    // {7, 3} must give [0,3), [3,6) and [6,7), three batches; {5, 0} is taken as size 1 and gives
    // five.
    const Case cases[] = {{0, 4}, {1, 4}, {7, 1}, {7, 3}, {100, 7}, {100, 100}, {1001, 64}, {5, 0}};
    for (int workers : {1, 15}) {
        JobSystem::SetWorkerCount(workers);
        for (const Case& c : cases) {
            std::vector<std::atomic<int>> runs(size_t(c.count));
            std::atomic<int> batches{0};
            const int count = c.count, size = c.batchSize;
            JobSystem::ParallelForBatch(count, size, [&](int begin, int end) {
                EXPECT_LE(0, begin);
                EXPECT_LT(begin, end);
                EXPECT_LE(end, count);
                EXPECT_LE(end - begin, std::max(1, size));
                // Batches start on multiples of the size.
                EXPECT_EQ(begin % std::max(1, size), 0);
                ++batches;
                for (int i = begin; i < end; ++i) ++runs[size_t(i)];
            });
            for (int i = 0; i < c.count; ++i) ASSERT_EQ(runs[size_t(i)].load(), 1) << c.count << "/" << c.batchSize;
            const int per = std::max(1, c.batchSize);
            EXPECT_EQ(batches.load(), (c.count + per - 1) / per);
        }
    }
    // The worker count outlives the test, so it is not left at 15.
    JobSystem::SetWorkerCount(0);
}
