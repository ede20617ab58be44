#pragma once
#include <algorithm>

#include "engine/ecs/EntityJob.h"

namespace eng {

namespace detail {
// Sixteen batches a worker, of at least 8 entities.
inline int UnevenBatchSize(const EntityQuery& query, int workers) {
    constexpr int BatchesPerWorker = 16;
    const int wanted = workers * BatchesPerWorker;
    return std::max(8, (query.CalculateEntityCount() + wanted - 1) / wanted);
}
}  // namespace detail

// ScheduleParallel for a job whose entities cost very unevenly (a few agents search a way round,
// most do nothing): sixteen batches a worker, and smaller ones allowed, so that no batch holding a
// few long searches keeps the others waiting at the join. Each entity still runs once with its
// own sort key.
template <class Job>
void ScheduleParallelUneven(Job& job, const EntityQuery& query) {
    const int workers = JobSystem::WorkerCount();
    if (workers == 1) {
        Run(job, query);
        return;
    }
    QueryBatches batches(query, detail::UnevenBatchSize(query, workers));
    JobSystem::ParallelFor(batches.Count(), [&](int b) {
        batches.ForEachPiece(b, [&](Chunk& chunk, int first, int begin, int end) {
            detail::ExecuteChunk(job, chunk, first, begin, end);
        });
    });
}

// The same, with `beside()` run once in the same fork-join: serial work the job neither reads nor
// writes, done while the job's batches run instead of in a join of its own. On one worker it runs
// after the job.
template <class Job, class Beside>
void ScheduleParallelUneven(Job& job, const EntityQuery& query, Beside&& beside) {
    const int workers = JobSystem::WorkerCount();
    if (workers == 1) {
        Run(job, query);
        beside();
        return;
    }
    QueryBatches batches(query, detail::UnevenBatchSize(query, workers));
    // First: the forking thread starts its run there, and it is surely awake.
    JobSystem::ParallelFor(batches.Count() + 1, [&](int b) {
        if (b == 0) {
            beside();
            return;
        }
        batches.ForEachPiece(b - 1, [&](Chunk& chunk, int first, int begin, int end) {
            detail::ExecuteChunk(job, chunk, first, begin, end);
        });
    });
}

}  // namespace eng
