#include "engine/ecs/ChunkPool.h"

#include <algorithm>
#include <new>

#include "engine/ecs/Archetype.h"

namespace eng {

static_assert(ChunkPool::BlockBytes >= Archetype::ChunkBytes);

struct ChunkPool::Slab {
    std::byte* memory = nullptr;
    std::vector<Chunk> chunks;

    explicit Slab(int blocks)
        : memory(static_cast<std::byte*>(::operator new(BlockBytes * size_t(blocks), std::align_val_t(64)))),
          chunks(size_t(blocks)) {}
    ~Slab() { ::operator delete(memory, std::align_val_t(64)); }
    Slab(const Slab&) = delete;
    Slab& operator=(const Slab&) = delete;
};

ChunkPool::ChunkPool() = default;
ChunkPool::~ChunkPool() = default;

void ChunkPool::AddSlab(int blocks) {
    auto slab = std::make_unique<Slab>(blocks);
    // Room for every block to be free at once: releasing chunks never grows the list.
    free_.reserve(size_t(blocks_) + size_t(blocks));
    // Handed out in address order: the first block on top.
    for (int i = blocks - 1; i >= 0; --i) {
        slab->chunks[size_t(i)].data = slab->memory + BlockBytes * size_t(i);
        slab->chunks[size_t(i)].pooled = true;
        free_.push_back(&slab->chunks[size_t(i)]);
    }
    slabs_.push_back(std::move(slab));
    blocks_ += blocks;
}

void ChunkPool::Reserve(int freeBlocks) {
    if (int(free_.size()) < freeBlocks) AddSlab(freeBlocks - int(free_.size()));
    // Fault the waiting blocks' pages in now: the budget is taken for chunks the battle will fill,
    // and a first touch inside a frame costs a page fault in the middle of serial shot making.
    for (Chunk* chunk : free_) {
        volatile std::byte* data = chunk->data;
        for (size_t offset = 0; offset < BlockBytes; offset += PageBytes) data[offset] = std::byte{0};
        data[BlockBytes - 1] = std::byte{0};
    }
}

Chunk* ChunkPool::Acquire(size_t bytes) {
    ++inUse_;
    if (bytes > BlockBytes) {
        auto* chunk = new Chunk;
        chunk->data = static_cast<std::byte*>(::operator new(bytes, std::align_val_t(64)));
        return chunk;
    }
    // Half as many again as there are: a world whose chunks keep climbing calls the heap a few
    // times, not every 16 chunks. Pages of a slab not yet handed out take no memory.
    if (free_.empty()) AddSlab(std::max(BlocksPerSlab, blocks_ / 2));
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
