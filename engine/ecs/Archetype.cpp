#include "engine/ecs/Archetype.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace eng {

namespace {
size_t AlignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }
}  // namespace

Archetype::Archetype(std::vector<TypeIndex> sortedTypes) : types_(std::move(sortedTypes)) {
    TypeIndex maxType = types_.empty() ? 0 : types_.back();
    columnOfType_.assign(size_t(maxType) + 1, NotPresent);
    size_t bytesPerEntity = sizeof(Entity);
    for (TypeIndex t : types_) {
        const TypeInfo& info = TypeRegistry::Get(t);
        if (t == ComponentType<Prefab>::Index()) isPrefab_ = true;
        if (info.isTag) {
            columnOfType_[t] = TagColumn;
            continue;
        }
        columnOfType_[t] = static_cast<int16_t>(columnTypes_.size());
        columnTypes_.push_back(t);
        columnSizes_.push_back(info.size);
        bytesPerEntity += info.size;
    }
    capacity_ = static_cast<int>(std::clamp<size_t>(ChunkBytes / bytesPerEntity, 1, 8192));
    // Lay out the columns one after another, each aligned.
    size_t offset = AlignUp(sizeof(Entity) * capacity_, 64);
    for (TypeIndex t : columnTypes_) {
        const TypeInfo& info = TypeRegistry::Get(t);
        offset = AlignUp(offset, std::max<size_t>(info.align, 16));
        columnOffsets_.push_back(offset);
        offset += size_t(info.size) * capacity_;
    }
    columnOffsets_.push_back(AlignUp(offset, 64));  // total size
}

Archetype::~Archetype() {
    for (Chunk* c : chunks_) {
        ::operator delete(c->data, std::align_val_t(64));
        delete c;
    }
}

std::pair<Chunk*, int> Archetype::AllocateSlot() {
    SlotRun run = AllocateSlots(1);
    return {run.chunk, run.first};
}

Archetype::SlotRun Archetype::AllocateSlots(int maxCount) {
    Chunk* chunk = chunks_.empty() ? nullptr : chunks_.back();
    if (!chunk || chunk->count == chunk->capacity) {
        chunk = new Chunk;
        chunk->archetype = this;
        chunk->capacity = capacity_;
        chunk->data = static_cast<std::byte*>(::operator new(columnOffsets_.back(), std::align_val_t(64)));
        chunks_.push_back(chunk);
    }
    int count = std::min(maxCount, chunk->capacity - chunk->count);
    SlotRun run{chunk, chunk->count, count};
    chunk->count += count;
    entityCount_ += count;
    return run;
}

void Archetype::RemoveTail(Chunk* chunk, int count) {
    chunk->count -= count;
    entityCount_ -= count;
    if (chunk->count == 0) {
        chunks_.erase(std::find(chunks_.begin(), chunks_.end(), chunk));
        ::operator delete(chunk->data, std::align_val_t(64));
        delete chunk;
    }
}

Entity Archetype::RemoveSlot(Chunk* chunk, int index) {
    --entityCount_;
    int last = chunk->count - 1;
    Entity moved = Entity::Null();
    if (index != last) {
        chunk->Entities()[index] = chunk->Entities()[last];
        for (int c = 0; c < ColumnCount(); ++c) {
            size_t size = columnSizes_[c];
            std::byte* col = chunk->Column(c);
            std::memcpy(col + size * index, col + size * last, size);
        }
        moved = chunk->Entities()[index];
    }
    --chunk->count;
    if (chunk->count == 0) {
        // Keep the order of the remaining chunks: queries hand out sort keys in that order.
        chunks_.erase(std::find(chunks_.begin(), chunks_.end(), chunk));
        ::operator delete(chunk->data, std::align_val_t(64));
        delete chunk;
    }
    return moved;
}

}  // namespace eng
