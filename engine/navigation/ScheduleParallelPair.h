#pragma once
#include "engine/ecs/EntityJob.h"

namespace eng {

// Two independent per-entity jobs over two queries in one fork-join: the same batches as two
// ScheduleParallel calls, but the workers are woken once. Each job must write only its own
// entities and read nothing the other writes. Allocates nothing.
template <class JobA, class JobB>
void ScheduleParallelPair(JobA& a, const EntityQuery& queryA, JobB& b, const EntityQuery& queryB) {
    const int workers = JobSystem::WorkerCount();
    if (workers == 1) {
        Run(a, queryA);
        Run(b, queryB);
        return;
    }
    // Batches of one size over both queries, so the pair spreads as evenly as one query would.
    const int size = QueryBatches::BatchSize(queryA.CalculateEntityCount() + queryB.CalculateEntityCount(), workers);
    QueryBatches batchesA(queryA, size), batchesB(queryB, size);
    const int countA = batchesA.Count();
    JobSystem::ParallelFor(countA + batchesB.Count(), [&](int i) {
        if (i < countA)
            batchesA.ForEachPiece(i, [&](Chunk& chunk, int first, int begin, int end) {
                detail::ExecuteChunk(a, chunk, first, begin, end);
            });
        else
            batchesB.ForEachPiece(i - countA, [&](Chunk& chunk, int first, int begin, int end) {
                detail::ExecuteChunk(b, chunk, first, begin, end);
            });
    });
}

}  // namespace eng
