#include "engine/ecs/QueryBatches.h"

#include <array>

#include "engine/ecs/ChunkPool.h"
#include "engine/ecs/EntityManager.h"

namespace eng {

namespace {
// One list per nesting level of schedules on a thread (a job that schedules again); deeper
// levels use a list of their own.
constexpr int KeptLists = 4;
thread_local int depth = 0;
}  // namespace

std::vector<QueryBatches::Entry>* QueryBatches::TakeKeptList() {
    thread_local std::array<std::vector<Entry>, KeptLists> kept;
    return depth < KeptLists ? &kept[size_t(depth++)] : (++depth, nullptr);
}

void QueryBatches::ReturnKeptList() { --depth; }

int QueryBatches::BatchSize(int entities, int workers) {
    const int batches = std::max(1, workers * BatchesPerWorker);
    return std::max(MinBatch, (entities + batches - 1) / batches);
}

QueryBatches::QueryBatches(const EntityQuery& query, int batchSize) : size_(std::max(1, batchSize)) {
    list_ = TakeKeptList();
    std::vector<Entry>& list = list_ ? *list_ : own_;
    list.clear();
    // A kept list takes room for every chunk the world's pool holds, so a battle spreading over
    // more chunks as it goes grows no thread's list.
    const size_t chunks = size_t(query.Manager().GetChunkPool().BlockCount());
    if (list_ && list.capacity() < chunks) list.reserve(chunks);
    query.ForEachChunk([&](Chunk& chunk, int first) {
        if (chunk.count > 0) list.push_back({&chunk, first});
        total_ = first + chunk.count;
    });
    chunks_ = list.data();
    chunkCount_ = int(list.size());
}

QueryBatches::~QueryBatches() { ReturnKeptList(); }

int QueryBatches::FindChunk(int index) const {
    const Entry* at = std::upper_bound(chunks_, chunks_ + chunkCount_, index,
                                       [](int i, const Entry& e) { return i < e.first; });
    return int(at - chunks_) - 1;
}

}  // namespace eng
