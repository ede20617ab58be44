#pragma once
#include <algorithm>
#include <vector>

#include "engine/ecs/EntityJob.h"

namespace eng {

// Two independent per-entity jobs over two queries in one fork-join: the same batches as two
// ScheduleParallel calls, but the workers are woken once. Each job must write only its own
// entities and read nothing the other writes. Allocates nothing unless the queries have
// unusually many chunks.
template <class JobA, class JobB>
void ScheduleParallelPair(JobA& a, const EntityQuery& queryA, JobB& b, const EntityQuery& queryB) {
    struct Item {
        Chunk* chunk;
        int first, begin, end;
        bool second;
    };
    const int total = queryA.CalculateEntityCount() + queryB.CalculateEntityCount();
    if (total == 0) return;
    const int batch = std::max(16, total / (JobSystem::WorkerCount() * 4));
    int count = 0;
    auto countChunk = [&](Chunk& chunk, int) { count += (chunk.count + batch - 1) / batch; };
    queryA.ForEachChunk(countChunk);
    queryB.ForEachChunk(countChunk);
    constexpr int InlineItems = 256;
    Item inlineItems[InlineItems];
    std::vector<Item> heapItems;
    Item* items = inlineItems;
    if (count > InlineItems) {
        heapItems.resize(size_t(count));
        items = heapItems.data();
    }
    int n = 0;
    auto add = [&](bool second) {
        return [&, second](Chunk& chunk, int first) {
            for (int begin = 0; begin < chunk.count; begin += batch)
                items[n++] = {&chunk, first, begin, std::min(chunk.count, begin + batch), second};
        };
    };
    queryA.ForEachChunk(add(false));
    queryB.ForEachChunk(add(true));
    struct Context {
        JobA* a;
        JobB* b;
        const Item* items;
    } context{&a, &b, items};
    const Context* c = &context;
    JobSystem::ParallelFor(n, [c](int i) {
        const Item& item = c->items[i];
        if (item.second)
            detail::ExecuteChunk(*c->b, *item.chunk, item.first, item.begin, item.end);
        else
            detail::ExecuteChunk(*c->a, *item.chunk, item.first, item.begin, item.end);
    });
}

}  // namespace eng
