#include "engine/ecs/ChunkPool.h"

#include <new>

#include "engine/ecs/Archetype.h"

namespace eng {

static_assert(ChunkPool::BlockBytes >= Archetype::ChunkBytes);

struct ChunkPool::Slab {
    std::byte* memory = nullptr;
    Chunk chunks[BlocksPerSlab];

    Slab() : memory(static_cast<std::byte*>(::operator new(BlockBytes * BlocksPerSlab, std::align_val_t(64)))) {}
    ~Slab() { ::operator delete(memory, std::align_val_t(64)); }
    Slab(const Slab&) = delete;
    Slab& operator=(const Slab&) = delete;
};

ChunkPool::ChunkPool() = default;
ChunkPool::~ChunkPool() = default;

Chunk* ChunkPool::Acquire(size_t bytes) {
    ++inUse_;
    if (bytes > BlockBytes) {
        auto* chunk = new Chunk;
        chunk->data = static_cast<std::byte*>(::operator new(bytes, std::align_val_t(64)));
        return chunk;
    }
    if (free_.empty()) {
        auto slab = std::make_unique<Slab>();
        free_.reserve(free_.size() + BlocksPerSlab);
        // Handed out in address order: the first block on top.
        for (int i = BlocksPerSlab - 1; i >= 0; --i) {
            slab->chunks[i].data = slab->memory + BlockBytes * size_t(i);
            slab->chunks[i].pooled = true;
            free_.push_back(&slab->chunks[i]);
        }
        slabs_.push_back(std::move(slab));
    }
    Chunk* chunk = free_.back();
    free_.pop_back();
    return chunk;
}

void ChunkPool::Release(Chunk* chunk) {
    --inUse_;
    if (!chunk->pooled) {
        ::operator delete(chunk->data, std::align_val_t(64));
        delete chunk;
        return;
    }
    chunk->archetype = nullptr;
    chunk->count = 0;
    chunk->capacity = 0;
    free_.push_back(chunk);
}

}  // namespace eng
