#include "engine/ecs/JobSystem.h"

#if BATTLE_JOBS_STD_THREAD
#include "engine/ecs/ThreadPool.h"
#else
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

#include <algorithm>
#include <memory>
#include <thread>

namespace eng {

namespace {
int workerCount = 0;

int Resolve(int count) {
    int resolved = count > 0 ? count : int(std::max(1u, std::thread::hardware_concurrency()));
#if BATTLE_JOBS_STD_THREAD
    resolved = std::min(resolved, ThreadPool::MaxWorkers);
#endif
    return resolved;
}

#if BATTLE_JOBS_STD_THREAD
// Sanitizer builds: a pool the sanitizer can see into.
std::unique_ptr<ThreadPool> pool;

ThreadPool& Pool() {
    if (!pool) {
        if (workerCount <= 0) workerCount = Resolve(0);
        pool = std::make_unique<ThreadPool>(workerCount);
    }
    return *pool;
}
void ResetPool() { pool.reset(); }
bool HasPool() { return bool(pool); }
#else
std::unique_ptr<tbb::task_arena> arena;

tbb::task_arena& Pool() {
    if (!arena) {
        if (workerCount <= 0) workerCount = Resolve(0);
        arena = std::make_unique<tbb::task_arena>(workerCount);
    }
    return *arena;
}
void ResetPool() { arena.reset(); }
bool HasPool() { return bool(arena); }
#endif
}  // namespace

void JobSystem::SetWorkerCount(int count) {
    int resolved = Resolve(count);
    if (resolved == workerCount && HasPool()) return;
    workerCount = resolved;
    ResetPool();
}

int JobSystem::WorkerCount() {
    Pool();
    return workerCount;
}

void JobSystem::ParallelFor(int count, const std::function<void(int)>& body) {
    if (count <= 0) return;
    if (count == 1 || WorkerCount() == 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
#if BATTLE_JOBS_STD_THREAD
    Pool().ParallelFor(count, body);
#else
    Pool().execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), [&](const tbb::blocked_range<int>& r) {
            for (int i = r.begin(); i < r.end(); ++i) body(i);
        });
    });
#endif
}

void JobSystem::ParallelForBatch(int count, int batchSize, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    batchSize = std::max(1, batchSize);
    int batches = (count + batchSize - 1) / batchSize;
    ParallelFor(batches, [&](int b) { body(b * batchSize, std::min(count, (b + 1) * batchSize)); });
}

}  // namespace eng
