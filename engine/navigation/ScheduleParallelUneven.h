#pragma once
#include <algorithm>

#include "engine/ecs/EntityJob.h"

namespace eng {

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
    const int entities = query.CalculateEntityCount();
    constexpr int BatchesPerWorker = 16;
    const int wanted = workers * BatchesPerWorker;
    QueryBatches batches(query, std::max(8, (entities + wanted - 1) / wanted));
    JobSystem::ParallelFor(batches.Count(), [&](int b) {
        batches.ForEachPiece(b, [&](Chunk& chunk, int first, int begin, int end) {
            detail::ExecuteChunk(job, chunk, first, begin, end);
        });
    });
}

}  // namespace eng
