#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "engine/ecs/ThreadPool.h"

using namespace eng;

TEST(ThreadPool, RunsEveryIndexOnceInItsOwnSlotAndNestedLoopsInline) {
    ThreadPool pool(6);
    ASSERT_EQ(pool.WorkerCount(), 6);
    for (int round = 0; round < 50; ++round) {
        std::vector<int> runs(997, 0);
        std::vector<int> slot(runs.size(), -1);
        pool.ParallelFor(int(runs.size()), [&](int i) {
            ++runs[size_t(i)];
            slot[size_t(i)] = ThreadPool::CurrentWorkerIndex();
            int inner = 0;
            pool.ParallelFor(3, [&](int) {
                ++inner;  // inline on this thread: no race on a local
                EXPECT_EQ(ThreadPool::CurrentWorkerIndex(), slot[size_t(i)]);
            });
            EXPECT_EQ(inner, 3);
        });
        for (size_t i = 0; i < runs.size(); ++i) {
            ASSERT_EQ(runs[i], 1) << i;
            ASSERT_GE(slot[i], 0);
            ASSERT_LT(slot[i], 6);
        }
    }
    EXPECT_EQ(ThreadPool::CurrentWorkerIndex(), 0);
}

TEST(ThreadPool, RethrowsTheFirstFailureAfterEveryIndexIsDone) {
    ThreadPool pool(4);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.ParallelFor(200,
                                  [&](int i) {
                                      ++ran;
                                      if (i % 50 == 7) throw std::runtime_error("job failed");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 200);
    // The pool is still usable afterwards.
    std::atomic<int> again{0};
    pool.ParallelFor(100, [&](int) { ++again; });
    EXPECT_EQ(again.load(), 100);
}

// Back-to-back loops of every size around the thread count: a helper late for one loop must
// neither run an index of it after the call returned nor claim one of the next loop twice.
TEST(ThreadPool, BackToBackLoopsOfAnySizeRunEachIndexOnceBeforeReturning) {
    for (int workers : {2, 7, 15}) {
        ThreadPool pool(workers);
        std::vector<std::atomic<int>> runs(1000);
        for (int round = 0; round < 60; ++round) {
            for (int count : {2, 3, workers - 1, workers, workers + 1, 61, 1000}) {
                if (count < 2) continue;
                for (int i = 0; i < count; ++i) runs[size_t(i)].store(0, std::memory_order_relaxed);
                pool.ParallelFor(count, [&](int i) { runs[size_t(i)].fetch_add(1, std::memory_order_relaxed); });
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(runs[size_t(i)].load(std::memory_order_relaxed), 1)
                        << workers << " workers, " << count << " indices, index " << i;
            }
        }
    }
}

// Idle helpers fall asleep after a short spin, and the fork leaves most of the waking to the
// first helper up. A loop forked then must still reach a helper: here index 0, the forking
// thread's own, waits until another thread has started index 1, which only a helper can do. A
// helper left asleep would stall it (a time limit turns that into a failure, not a hang).
TEST(ThreadPool, ALoopForkedWhileHelpersSleepIsShared) {
    using Clock = std::chrono::steady_clock;
    for (int threads : {2, 4, 15}) {
        ThreadPool pool(threads);
        for (int round = 0; round < 20; ++round) {
            // Busy on this thread alone for longer than the helpers spin (the first rounds also
            // catch them before they ever slept).
            const auto idleUntil = Clock::now() + std::chrono::microseconds(round < 2 ? 0 : 300);
            while (Clock::now() < idleUntil) {
            }
            std::atomic<bool> secondStarted{false}, stalled{false};
            pool.ParallelFor(2, [&](int i) {
                if (i == 1) {
                    secondStarted.store(true);
                    return;
                }
                const auto giveUp = Clock::now() + std::chrono::seconds(20);
                while (!secondStarted.load())
                    if (Clock::now() > giveUp) {
                        stalled.store(true);
                        return;
                    }
            });
            ASSERT_FALSE(stalled.load()) << threads << " threads, round " << round;
            ASSERT_TRUE(secondStarted.load());
        }
    }
}
