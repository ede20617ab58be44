#include "engine/ecs/JobSystem.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace eng {

namespace {
int workerCount = 0;
std::unique_ptr<tbb::task_arena> arena;

tbb::task_arena& Arena() {
    if (!arena) {
        if (workerCount <= 0) workerCount = std::max(1u, std::thread::hardware_concurrency());
        arena = std::make_unique<tbb::task_arena>(workerCount);
    }
    return *arena;
}
}  // namespace

void JobSystem::SetWorkerCount(int count) {
    int resolved = count > 0 ? count : int(std::max(1u, std::thread::hardware_concurrency()));
    if (resolved == workerCount && arena) return;
    workerCount = resolved;
    arena.reset();
}

int JobSystem::WorkerCount() {
    Arena();
    return workerCount;
}

void JobSystem::ParallelFor(int count, const std::function<void(int)>& body) {
    if (count <= 0) return;
    if (count == 1 || WorkerCount() == 1) {
        for (int i = 0; i < count; ++i) body(i);
        return;
    }
    Arena().execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), [&](const tbb::blocked_range<int>& r) {
            for (int i = r.begin(); i < r.end(); ++i) body(i);
        });
    });
}

void JobSystem::ParallelForBatch(int count, int batchSize, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    batchSize = std::max(1, batchSize);
    int batches = (count + batchSize - 1) / batchSize;
    ParallelFor(batches, [&](int b) { body(b * batchSize, std::min(count, (b + 1) * batchSize)); });
}

}  // namespace eng
