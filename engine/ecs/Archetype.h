#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/ecs/ChunkPool.h"
#include "engine/ecs/ComponentType.h"

namespace eng {

class Archetype;

// Copies one column value. The common sizes become fixed-size copies (a few moves each, no call),
// so moving one entity copies no value whose length is known only at run time.
inline void CopyColumnValue(std::byte* __restrict dst, const std::byte* __restrict src, uint32_t size) {
    if (size >= 8 && size <= 16) {  // two overlapping words cover every size in between
        uint64_t head, tail;
        std::memcpy(&head, src, 8);
        std::memcpy(&tail, src + size - 8, 8);
        std::memcpy(dst, &head, 8);
        std::memcpy(dst + size - 8, &tail, 8);
        return;
    }
    switch (size) {
    case 4: std::memcpy(dst, src, 4); return;
    case 8: std::memcpy(dst, src, 8); return;
    case 12: std::memcpy(dst, src, 12); return;
    case 16: std::memcpy(dst, src, 16); return;
    case 20: std::memcpy(dst, src, 20); return;
    case 24: std::memcpy(dst, src, 24); return;
    case 28: std::memcpy(dst, src, 28); return;
    case 32: std::memcpy(dst, src, 32); return;
    case 40: std::memcpy(dst, src, 40); return;
    case 48: std::memcpy(dst, src, 48); return;
    case 64: std::memcpy(dst, src, 64); return;
    default: std::memcpy(dst, src, size); return;
    }
}

// What moving one entity from an archetype to another does with each column, worked out once per
// pair of archetypes. Offsets are the columns' byte offsets in a chunk.
struct ArchetypeMove {
    static constexpr uint32_t Dropped = ~0u;
    // Every source column, in order: its value goes to the target column (or is dropped, a
    // buffer's storage freed), then the chunk's last entity's value fills the hole.
    struct SourceColumn {
        uint32_t srcOffset, dstOffset, size;
        uint32_t freeElementSize;  // a dropped buffer's element size (its storage freed), else 0
    };
    // Target columns the source lacks: set to their defaults (an empty buffer, or a copy of the
    // type's default value, or zeros).
    struct Fresh {
        uint32_t dstOffset, size;
        const std::byte* value;
        bool buffer;
    };
    std::vector<SourceColumn> source;
    std::vector<Fresh> fresh;
};

// What copying an entity of an archetype into a new instance does, worked out once per source
// archetype: the target (the source without its Prefab tag), each column's offsets, and the
// columns holding entity references to remap. Instantiate runs for every shot and effect.
struct ArchetypeClone {
    struct Column {
        uint32_t srcOffset, dstOffset, size, elementSize;
        bool buffer;
    };
    struct References {
        uint32_t dstOffset, size, elementSize;
        bool buffer;
        std::span<const uint32_t> entityOffsets;
    };
    Archetype* target = nullptr;
    std::vector<Column> columns;
    std::vector<References> references;
};

// An archetype reached by adding or removing one type, with its move.
struct ArchetypeEdge {
    Archetype* target = nullptr;
    ArchetypeMove move;  // held in the edge: one pointer fewer between an entity and its move
};

// A block of entities of one archetype, stored as one array per component (structure of arrays).
struct Chunk {
    Archetype* archetype = nullptr;
    std::byte* data = nullptr;
    int count = 0;
    int capacity = 0;
    bool pooled = false;  // its block belongs to a ChunkPool slab

    Entity* Entities() { return reinterpret_cast<Entity*>(data); }
    const Entity* Entities() const { return reinterpret_cast<const Entity*>(data); }
    std::byte* Column(int column);
};

// The set of component types an entity has, and the chunks holding all entities that have it.
class Archetype {
public:
    static constexpr size_t ChunkBytes = 64 * 1024;

    // Chunks come from and go back to the pool, which must outlive the archetype.
    Archetype(std::vector<TypeIndex> sortedTypes, ChunkPool& pool);
    ~Archetype();
    Archetype(const Archetype&) = delete;
    Archetype& operator=(const Archetype&) = delete;

    const std::vector<TypeIndex>& Types() const { return types_; }
    bool Has(TypeIndex t) const { return t < columnOfType_.size() && columnOfType_[t] != NotPresent; }
    // Column of a stored (non-tag) type, or -1 for a tag or an absent type.
    int ColumnOf(TypeIndex t) const {
        return t < columnOfType_.size() && columnOfType_[t] >= 0 ? columnOfType_[t] : -1;
    }
    int ColumnCount() const { return static_cast<int>(columnTypes_.size()); }
    TypeIndex ColumnType(int column) const { return columnTypes_[column]; }
    size_t ColumnOffset(int column) const { return columnOffsets_[column]; }
    int ChunkCapacity() const { return capacity_; }
    bool IsPrefab() const { return isPrefab_; }
    // False for an archetype made ahead (EntityManager::PrepareChanges) until something first
    // reaches it: queries meet it from then on, as if it had been made then.
    bool IsListed() const { return listed_; }
    void SetListed(bool listed) { listed_ = listed; }
    // Its Managed<T> tags (entities with companion objects) and its dynamic-buffer columns.
    const std::vector<TypeIndex>& ManagedTypes() const { return managedTypes_; }
    const std::vector<int>& BufferColumns() const { return bufferColumns_; }
    int EntityCount() const { return entityCount_; }
    // Entities of this archetype destroyed so far: a system can tell that none of a kind died.
    uint64_t DestroyedCount() const { return destroyedCount_; }
    void NoteDestroyed() { ++destroyedCount_; }

    const std::vector<Chunk*>& Chunks() const { return chunks_; }
    // Room in the chunk list for `count` chunks, taken now rather than as entities arrive.
    void ReserveChunkList(size_t count) { chunks_.reserve(count); }

    // Appends an uninitialised slot; returns its chunk and index.
    std::pair<Chunk*, int> AllocateSlot() {
        if (Chunk* chunk = lastChunk_) {
            if (chunk->count < chunk->capacity) {
                ++entityCount_;
                return {chunk, chunk->count++};
            }
        }
        SlotRun run = AllocateSlots(1);
        return {run.chunk, run.first};
    }
    // Appends up to maxCount uninitialised slots, contiguous in one chunk: {chunk, first, count}.
    struct SlotRun {
        Chunk* chunk;
        int first;
        int count;
    };
    SlotRun AllocateSlots(int maxCount);
    // Drops the last count slots of a chunk (their memory already released or moved out).
    void RemoveTail(Chunk* chunk, int count) {
        chunk->count -= count;
        entityCount_ -= count;
        if (chunk->count == 0) ReleaseChunk(chunk);
    }
    uint32_t ColumnSize(int column) const { return columnSizes_[column]; }
    // Removes a slot by moving the chunk's last entity into it. Returns the entity moved, if any.
    // Column memory of the removed slot must have been released or moved out already.
    Entity RemoveSlot(Chunk* chunk, int index);

    // Cached edges, indexed by the type added or removed; nullptr target until first used.
    ArchetypeEdge* AddEdge(TypeIndex t) { return t < addEdges_.size() && addEdges_[t].target ? &addEdges_[t] : nullptr; }
    ArchetypeEdge* RemoveEdge(TypeIndex t) {
        return t < removeEdges_.size() && removeEdges_[t].target ? &removeEdges_[t] : nullptr;
    }
    ArchetypeEdge& SetAddEdge(TypeIndex t, Archetype* target);
    ArchetypeEdge& SetRemoveEdge(TypeIndex t, Archetype* target);
    // The edge taken last in each direction, kept beside the archetype's other hot fields: an
    // entity walking the same edge as the one before it needs no type check and no table look-up.
    ArchetypeEdge* LastAddEdge(TypeIndex t) const { return lastAddType_ == t ? lastAddEdge_ : nullptr; }
    ArchetypeEdge* LastRemoveEdge(TypeIndex t) const { return lastRemoveType_ == t ? lastRemoveEdge_ : nullptr; }
    void SetLastAddEdge(TypeIndex t, ArchetypeEdge* edge) {
        lastAddType_ = t;
        lastAddEdge_ = edge;
    }
    void SetLastRemoveEdge(TypeIndex t, ArchetypeEdge* edge) {
        lastRemoveType_ = t;
        lastRemoveEdge_ = edge;
    }

    // Cached moves straight to an archetype several changes away (a dying unit losing its
    // collider, weapon and turning at once); nullptr until first used.
    ArchetypeEdge* JumpEdge(Archetype* target) {
        for (ArchetypeEdge& edge : jumpEdges_)
            if (edge.target == target) return &edge;
        return nullptr;
    }
    ArchetypeEdge& SetJumpEdge(Archetype* target);

    // Cached instance plan; nullptr until the first instance of an entity of this archetype.
    const ArchetypeClone* ClonePlan() const { return clonePlan_.get(); }
    const ArchetypeClone& SetClonePlan(Archetype* target);

private:
    void ReleaseChunk(Chunk* chunk);

    static constexpr int16_t NotPresent = -2;
    static constexpr int16_t TagColumn = -1;
    static constexpr TypeIndex NoType = 0xffff;

    std::vector<TypeIndex> types_;
    std::vector<int16_t> columnOfType_;
    std::vector<TypeIndex> columnTypes_;
    std::vector<size_t> columnOffsets_;
    std::vector<uint32_t> columnSizes_;
    std::vector<TypeIndex> managedTypes_;
    std::vector<int> bufferColumns_;
    std::vector<ArchetypeEdge> addEdges_;
    std::vector<ArchetypeEdge> removeEdges_;
    std::vector<ArchetypeEdge> jumpEdges_;
    std::vector<Chunk*> chunks_;
    Chunk* lastChunk_ = nullptr;  // chunks_.back(), one load nearer for every slot taken
    std::unique_ptr<ArchetypeClone> clonePlan_;
    ArchetypeEdge* lastAddEdge_ = nullptr;
    ArchetypeEdge* lastRemoveEdge_ = nullptr;
    TypeIndex lastAddType_ = NoType;
    TypeIndex lastRemoveType_ = NoType;
    ChunkPool& pool_;
    int capacity_ = 0;
    int entityCount_ = 0;
    uint64_t destroyedCount_ = 0;
    bool isPrefab_ = false;
    bool listed_ = true;
};

inline std::byte* Chunk::Column(int column) { return data + archetype->ColumnOffset(column); }

}  // namespace eng
