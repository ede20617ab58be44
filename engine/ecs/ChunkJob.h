#pragma once
#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/ecs/EntityQuery.h"
#include "engine/ecs/JobSystem.h"
#include "engine/ecs/QueryBatches.h"

namespace eng {

// Jobs that take a run of one chunk at a time, for work that tests an optional component once
// per chunk or keeps something from one entity to the next:
//   void Execute(Chunk& chunk, int first, int begin, int end)
// covers the chunk's entities [begin, end); `first` is the query index of the chunk's entity 0.
// Runs are cut the way ScheduleParallel cuts them (see QueryBatches), each run within one chunk;
// the call returns when all have finished.
template <class Job>
void ScheduleParallelChunks(Job& job, const EntityQuery& query) {
    const int workers = JobSystem::WorkerCount();
    if (workers == 1) {
        query.ForEachChunk([&](Chunk& chunk, int first) {
            if (chunk.count > 0) job.Execute(chunk, first, 0, chunk.count);
        });
        return;
    }
    QueryBatches batches(query, QueryBatches::BatchSize(query.CalculateEntityCount(), workers));
    JobSystem::ParallelFor(batches.Count(), [&](int b) {
        batches.ForEachPiece(b, [&](Chunk& chunk, int first, int begin, int end) { job.Execute(chunk, first, begin, end); });
    });
}

// The column of T in a chunk, or null when the chunk's archetype does not store T.
template <class T>
T* ChunkColumn(Chunk& chunk) {
    const int column = chunk.archetype->ColumnOf(ComponentType<std::remove_const_t<T>>::Index());
    return column < 0 ? nullptr : reinterpret_cast<T*>(chunk.Column(column));
}

// The buffer headers of element type T in a chunk, or null.
template <class T>
BufferHeader* ChunkBuffers(Chunk& chunk) {
    const int column = chunk.archetype->ColumnOf(ComponentType<T>::Index());
    return column < 0 ? nullptr : reinterpret_cast<BufferHeader*>(chunk.Column(column));
}

}  // namespace eng
