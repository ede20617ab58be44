/*
 * Stores the entities of one component set in chunks and works out the plans for moving or cloning
 * them into another set. The constructor fixes the capacity and column offsets for good, which is
 * why plans can keep plain byte offsets. Slots are taken from the last chunk only, and a removal
 * fills its hole from the end of the same chunk. A chunk that becomes empty goes back to the pool
 * at once.
 */
#include "engine/ecs/Archetype.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <new>

namespace eng {

namespace {
// Rounds v up to a multiple of a: 70 with 64 gives 133 / 64 * 64 = 128.
size_t AlignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }

ArchetypeMove PlanMove(const Archetype& source, const Archetype& target) {
    ArchetypeMove move;
    move.source.reserve(size_t(source.ColumnCount()));
    // The target may have fewer columns; without the max, a negative difference would become a
    // huge size_t.
    move.fresh.reserve(size_t(std::max(0, target.ColumnCount() - source.ColumnCount())));
    for (int c = 0; c < source.ColumnCount(); ++c) {
        TypeIndex t = source.ColumnType(c);
        int tc = target.ColumnOf(t);
        uint32_t dstOffset = tc >= 0 ? uint32_t(target.ColumnOffset(tc)) : ArchetypeMove::Dropped;
        const TypeInfo& info = TypeRegistry::Get(t);
        // Stays 0 for a buffer the target keeps: its value moves across, so its storage must not
        // be freed.
        const uint32_t freeElementSize = tc < 0 && info.isBuffer ? info.elementSize : 0;
        move.source.push_back({uint32_t(source.ColumnOffset(c)), dstOffset, source.ColumnSize(c), freeElementSize});
    }
    for (int c = 0; c < target.ColumnCount(); ++c) {
        const TypeInfo& info = TypeRegistry::Get(target.ColumnType(c));
        if (source.ColumnOf(target.ColumnType(c)) >= 0) continue;
        move.fresh.push_back({uint32_t(target.ColumnOffset(c)), info.size,
                               static_cast<const std::byte*>(info.defaultValue), info.isBuffer});
    }
    return move;
}
}  // namespace

ArchetypeEdge& Archetype::SetAddEdge(TypeIndex t, Archetype* target) {
    if (addEdges_.size() <= t) addEdges_.resize(size_t(t) + 1);
    SetLastAddEdge(NoType, nullptr);  // the table may have moved
    addEdges_[t] = {target, PlanMove(*this, *target)};
    return addEdges_[t];
}

ArchetypeEdge& Archetype::SetRemoveEdge(TypeIndex t, Archetype* target) {
    if (removeEdges_.size() <= t) removeEdges_.resize(size_t(t) + 1);
    // lastRemoveEdge_ points into removeEdges_, which the resize may have moved.
    SetLastRemoveEdge(NoType, nullptr);
    removeEdges_[t] = {target, PlanMove(*this, *target)};
    return removeEdges_[t];
}

ArchetypeEdge& Archetype::SetJumpEdge(Archetype* target) {
    // Adding another jump edge may move the vector, so the returned reference holds only until
    // then.
    return jumpEdges_.emplace_back(ArchetypeEdge{target, PlanMove(*this, *target)});
}

const ArchetypeClone& Archetype::SetClonePlan(Archetype* target) {
    auto plan = std::make_unique<ArchetypeClone>();
    plan->target = target;
    for (int c = 0; c < target->ColumnCount(); ++c) {
        const TypeIndex t = target->ColumnType(c);
        const TypeInfo& info = TypeRegistry::Get(t);
        const uint32_t dstOffset = uint32_t(target->ColumnOffset(c));
        // Each target column must exist in this archetype too, since ColumnOf would otherwise give
        // -1 as an index.
        plan->columns.push_back({uint32_t(ColumnOffset(ColumnOf(t))), dstOffset, info.size, info.elementSize, info.isBuffer});
        if (!info.entityOffsets.empty())
            plan->references.push_back({dstOffset, info.size, info.elementSize, info.isBuffer, info.entityOffsets});
    }
    clonePlan_ = std::move(plan);
    return *clonePlan_;
}

Archetype::Archetype(std::vector<TypeIndex> sortedTypes, ChunkPool& pool) : types_(std::move(sortedTypes)), pool_(pool) {
    // The types must be in ascending order: the last one sizes the look-up table.
    TypeIndex maxType = types_.empty() ? 0 : types_.back();
    columnOfType_.assign(size_t(maxType) + 1, NotPresent);
    size_t bytesPerEntity = sizeof(Entity);
    for (TypeIndex t : types_) {
        const TypeInfo& info = TypeRegistry::Get(t);
        if (t == ComponentType<Prefab>::Index()) isPrefab_ = true;
        if (info.isManaged) managedTypes_.push_back(t);
        if (info.isTag) {
            // A tag takes no chunk memory; this mark lets Has find it while ColumnOf still returns
            // -1.
            columnOfType_[t] = TagColumn;
            continue;
        }
        if (info.isBuffer) bufferColumns_.push_back(int(columnTypes_.size()));
        columnOfType_[t] = static_cast<int16_t>(columnTypes_.size());
        columnTypes_.push_back(t);
        columnSizes_.push_back(info.size);
        bytesPerEntity += info.size;
    }
    // At 32 bytes per entity this gives 65536 / 32 = 2048. An entity larger than ChunkBytes would
    // give 0 and is raised to 1, so its chunk exceeds that size. Alignment padding is not counted
    // here either.
    capacity_ = static_cast<int>(std::clamp<size_t>(ChunkBytes / bytesPerEntity, 1, 8192));
    // Lay out the columns one after another, each aligned.
    size_t offset = AlignUp(sizeof(Entity) * capacity_, 64);
    for (TypeIndex t : columnTypes_) {
        const TypeInfo& info = TypeRegistry::Get(t);
        offset = AlignUp(offset, std::max<size_t>(info.align, 16));
        columnOffsets_.push_back(offset);
        offset += size_t(info.size) * capacity_;
    }
    // This extra entry is the block size AllocateSlots requests; ColumnCount goes by columnTypes_
    // and does not include it.
    columnOffsets_.push_back(AlignUp(offset, 64));  // total size
}

Archetype::~Archetype() {
    for (Chunk* c : chunks_) pool_.Release(c);
}

// May return fewer slots than asked, so a caller repeats until it has enough: 100 wanted with 30
// free yields 30, and the next call opens a new chunk.
Archetype::SlotRun Archetype::AllocateSlots(int maxCount) {
    Chunk* chunk = chunks_.empty() ? nullptr : chunks_.back();
    if (!chunk || chunk->count == chunk->capacity) {
        chunk = pool_.Acquire(columnOffsets_.back());
        chunk->archetype = this;
        chunk->capacity = capacity_;
        chunks_.push_back(chunk);
        lastChunk_ = chunk;
    }
    int count = std::min(maxCount, chunk->capacity - chunk->count);
    SlotRun run{chunk, chunk->count, count};
    chunk->count += count;
    entityCount_ += count;
    return run;
}

void Archetype::ReleaseChunk(Chunk* chunk) {
    // Keep the order of the remaining chunks: queries hand out sort keys in that order.
    chunks_.erase(std::find(chunks_.begin(), chunks_.end(), chunk));
    // AllocateSlot takes slots through lastChunk_ without looking at chunks_, so it must not keep
    // pointing at the released chunk.
    lastChunk_ = chunks_.empty() ? nullptr : chunks_.back();
    pool_.Release(chunk);
}

Entity Archetype::RemoveSlot(Chunk* chunk, int index) {
    --entityCount_;
    int last = chunk->count - 1;
    Entity moved = Entity::Null();
    // The last slot needs no copy, and CopyColumnValue's restrict pointers rule out copying a
    // value onto itself.
    if (index != last) {
        chunk->Entities()[index] = chunk->Entities()[last];
        for (int c = 0; c < ColumnCount(); ++c) {
            uint32_t size = columnSizes_[c];
            std::byte* col = chunk->data + columnOffsets_[c];
            CopyColumnValue(col + size_t(size) * index, col + size_t(size) * last, size);
        }
        // Returned so that the caller can update whatever records this entity's slot; it is Null
        // when nothing moved.
        moved = chunk->Entities()[index];
    }
    --chunk->count;
    // After this the chunk may belong to the pool again, so a caller must not go on using it
    // without knowing that it still holds entities.
    if (chunk->count == 0) ReleaseChunk(chunk);
    return moved;
}

}  // namespace eng
