/*
 * Keeps one process-wide pool, built on first use, and reduces batched loops to index loops that
 * run on it.
 */
#include "engine/ecs/JobSystem.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "engine/ecs/ThreadPool.h"

namespace eng {

namespace {
int workerCount = 0;
std::unique_ptr<ThreadPool> pool;

int Resolve(int count) {
    // The standard lets hardware_concurrency return 0 when the count is unknown, hence the floor
    // of 1.
    int resolved = count > 0 ? count : int(std::max(1u, std::thread::hardware_concurrency()));
    return std::min(resolved, ThreadPool::MaxWorkers);
}

ThreadPool& Pool() {
    if (!pool) {
        if (workerCount <= 0) workerCount = Resolve(0);
        pool = std::make_unique<ThreadPool>(workerCount);
    }
    return *pool;
}
}  // namespace

void JobSystem::SetWorkerCount(int count) {
    int resolved = Resolve(count);
    if (resolved == workerCount && pool) return;
    workerCount = resolved;
    // Destroying the pool joins its helpers, so no loop may be running; the next use builds one of
    // the new size.
    pool.reset();
}

int JobSystem::WorkerCount() {
    // Building the pool settles workerCount, which is 0 until then.
    Pool();
    return workerCount;
}

void JobSystem::ParallelFor(int count, FunctionRef<void(int)> body) {
    if (count <= 0) return;
    if (count == 1 || WorkerCount() == 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    Pool().ParallelFor(count, body);
}

void JobSystem::ParallelForBatch(int count, int batchSize, FunctionRef<void(int, int)> body) {
    if (count <= 0) return;
    batchSize = std::max(1, batchSize);
    // Rounds up: 100 indices in batches of 32 give 4, the last covering [96, 100).
    const int batches = (count + batchSize - 1) / batchSize;
    ParallelFor(batches, [&](int b) { body(b * batchSize, std::min(count, (b + 1) * batchSize)); });
}

}  // namespace eng
