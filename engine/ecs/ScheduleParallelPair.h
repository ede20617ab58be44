#pragma once
#include <type_traits>

#include "engine/ecs/ChunkJob.h"
#include "engine/ecs/EntityJob.h"

namespace eng {

namespace detail {
// A run of one chunk for a per-entity job, or for a chunk job (see ChunkJob.h).
template <class Job>
void ExecutePiece(Job& job, Chunk& chunk, int first, int begin, int end) {
    if constexpr (std::is_invocable_v<decltype(&Job::Execute), Job&, Chunk&, int, int, int>) {
        if (begin < end) job.Execute(chunk, first, begin, end);
    } else {
        ExecuteChunk(job, chunk, first, begin, end);
    }
}
template <class Job>
void RunPieces(Job& job, const EntityQuery& query) {
    query.ForEachChunk([&](Chunk& chunk, int first) { ExecutePiece(job, chunk, first, 0, chunk.count); });
}
}  // namespace detail

// Two independent per-entity jobs over two queries in one fork-join: the same batches as two
// ScheduleParallel calls, but the workers are woken once. Either may be a chunk job. Each job must write only its own
// entities and read nothing the other writes. Allocates nothing.
template <class JobA, class JobB>
void ScheduleParallelPair(JobA& a, const EntityQuery& queryA, JobB& b, const EntityQuery& queryB) {
    const int workers = JobSystem::WorkerCount();
    if (workers == 1) {
        detail::RunPieces(a, queryA);
        detail::RunPieces(b, queryB);
        return;
    }
    // Batches of one size over both queries, so the pair spreads as evenly as one query would.
    const int size = QueryBatches::BatchSize(queryA.CalculateEntityCount() + queryB.CalculateEntityCount(), workers);
    QueryBatches batchesA(queryA, size), batchesB(queryB, size);
    const int countA = batchesA.Count();
    JobSystem::ParallelFor(countA + batchesB.Count(), [&](int i) {
        if (i < countA)
            batchesA.ForEachPiece(i, [&](Chunk& chunk, int first, int begin, int end) {
                detail::ExecutePiece(a, chunk, first, begin, end);
            });
        else
            batchesB.ForEachPiece(i - countA, [&](Chunk& chunk, int first, int begin, int end) {
                detail::ExecutePiece(b, chunk, first, begin, end);
            });
    });
}

}  // namespace eng
