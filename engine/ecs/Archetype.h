#pragma once
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/ecs/ComponentType.h"

namespace eng {

class Archetype;

// A block of entities of one archetype, stored as one array per component (structure of arrays).
struct Chunk {
    Archetype* archetype = nullptr;
    std::byte* data = nullptr;
    int count = 0;
    int capacity = 0;

    Entity* Entities() { return reinterpret_cast<Entity*>(data); }
    const Entity* Entities() const { return reinterpret_cast<const Entity*>(data); }
    std::byte* Column(int column);
};

// The set of component types an entity has, and the chunks holding all entities that have it.
class Archetype {
public:
    static constexpr size_t ChunkBytes = 64 * 1024;

    explicit Archetype(std::vector<TypeIndex> sortedTypes);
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
    int EntityCount() const { return entityCount_; }

    const std::vector<Chunk*>& Chunks() const { return chunks_; }

    // Appends an uninitialised slot; returns its chunk and index.
    std::pair<Chunk*, int> AllocateSlot();
    // Appends up to maxCount uninitialised slots, contiguous in one chunk: {chunk, first, count}.
    struct SlotRun {
        Chunk* chunk;
        int first;
        int count;
    };
    SlotRun AllocateSlots(int maxCount);
    // Drops the last count slots of a chunk (their memory already released or moved out).
    void RemoveTail(Chunk* chunk, int count);
    uint32_t ColumnSize(int column) const { return columnSizes_[column]; }
    // Removes a slot by moving the chunk's last entity into it. Returns the entity moved, if any.
    // Column memory of the removed slot must have been released or moved out already.
    Entity RemoveSlot(Chunk* chunk, int index);

    std::unordered_map<TypeIndex, Archetype*> addEdges;
    std::unordered_map<TypeIndex, Archetype*> removeEdges;

private:
    static constexpr int16_t NotPresent = -2;
    static constexpr int16_t TagColumn = -1;

    std::vector<TypeIndex> types_;
    std::vector<int16_t> columnOfType_;
    std::vector<TypeIndex> columnTypes_;
    std::vector<size_t> columnOffsets_;
    std::vector<uint32_t> columnSizes_;
    std::vector<Chunk*> chunks_;
    int capacity_ = 0;
    int entityCount_ = 0;
    bool isPrefab_ = false;
};

inline std::byte* Chunk::Column(int column) { return data + archetype->ColumnOffset(column); }

}  // namespace eng
