#pragma once
#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/ecs/EntityQuery.h"
#include "engine/ecs/JobSystem.h"

namespace eng {

// Jobs that take a run of one chunk at a time, for work that tests an optional component once
// per chunk or keeps something from one entity to the next:
//   void Execute(Chunk& chunk, int first, int begin, int end)
// covers the chunk's entities [begin, end); `first` is the query index of the chunk's entity 0.
// Runs are cut the way ScheduleParallel cuts them; the call returns when all have finished.
template <class Job>
void ScheduleParallelChunks(Job& job, const EntityQuery& query) {
    struct Item {
        Chunk* chunk;
        int first, begin, end;
    };
    const int total = query.CalculateEntityCount();
    if (total == 0) return;
    const int batch = std::max(16, total / (JobSystem::WorkerCount() * 4));
    int count = 0;
    query.ForEachChunk([&](Chunk& chunk, int) { count += (chunk.count + batch - 1) / batch; });
    constexpr int InlineItems = 256;
    Item inlineItems[InlineItems];
    std::vector<Item> heapItems;
    Item* items = inlineItems;
    if (count > InlineItems) {
        heapItems.resize(size_t(count));
        items = heapItems.data();
    }
    int n = 0;
    query.ForEachChunk([&](Chunk& chunk, int first) {
        for (int begin = 0; begin < chunk.count; begin += batch)
            items[n++] = {&chunk, first, begin, std::min(chunk.count, begin + batch)};
    });
    // Two references: small enough for std::function to keep without allocating.
    JobSystem::ParallelFor(n, [&job, items](int i) { job.Execute(*items[i].chunk, items[i].first, items[i].begin, items[i].end); });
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
