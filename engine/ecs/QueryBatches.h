#pragma once
#include <algorithm>
#include <vector>

#include "engine/ecs/EntityQuery.h"

namespace eng {

// The batches a parallel job over a query runs. Batch b is the query's entities
// [b * size, (b + 1) * size) in query order, so it may span chunks or cover part of one: the
// batches are as even as the entity count allows, however the chunks are filled. The chunk list
// lives in storage the calling thread keeps, so building the batches allocates nothing once warm.
class QueryBatches {
public:
    // Entities below which a batch is not worth handing to another worker.
    static constexpr int MinBatch = 32;
    // Batches each worker gets, so uneven entities even out: the join waits for the last batch
    // running, and a worker taken off its core holds up only the one it has. Sixteen measured
    // faster frames than four or eight on the loaded machine.
    static constexpr int BatchesPerWorker = 16;

    // The batch size for `entities` over `workers` workers.
    static int BatchSize(int entities, int workers);

    QueryBatches(const EntityQuery& query, int batchSize);
    ~QueryBatches();
    QueryBatches(const QueryBatches&) = delete;
    QueryBatches& operator=(const QueryBatches&) = delete;

    int EntityCount() const { return total_; }
    int Count() const { return (total_ + size_ - 1) / size_; }
    // Calls fn(chunk, firstEntityIndexInQuery, begin, end) for the pieces of each chunk that
    // batch b covers, in query order.
    template <class F>
    void ForEachPiece(int b, F&& fn) const {
        const int lo = b * size_, hi = std::min(total_, lo + size_);
        for (int k = FindChunk(lo); k < chunkCount_ && chunks_[k].first < hi; ++k) {
            const Entry& e = chunks_[k];
            fn(*e.chunk, e.first, std::max(0, lo - e.first), std::min(e.chunk->count, hi - e.first));
        }
    }

private:
    struct Entry {
        Chunk* chunk;
        int first;
    };
    // The chunk holding the query's entity `index`.
    int FindChunk(int index) const;
    static std::vector<Entry>* TakeKeptList();
    static void ReturnKeptList();

    std::vector<Entry>* list_;
    std::vector<Entry> own_;  // when calls nest deeper than the thread's kept lists
    const Entry* chunks_ = nullptr;
    int chunkCount_ = 0;
    int total_ = 0;
    int size_ = 1;
};

}  // namespace eng
