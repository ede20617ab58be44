#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

struct Chunk;

// The chunk blocks of one world. Entities baked from templates walk through many short-lived
// archetypes, each of whose chunks is made for the first entity and dropped when the last leaves;
// freed to the heap, those 64 KB aligned blocks fragment it badly (hundreds of MB of resident
// memory for a few tens of live ones). So blocks of the common size come from slabs kept here,
// go back to a free list when their chunk empties, and are released only with the pool. Larger
// chunks (an archetype of very wide components) go straight to the heap.
class ChunkPool {
public:
    // Room for a full chunk and its columns' alignment padding.
    static constexpr size_t BlockBytes = 64 * 1024 + 4096;
    static constexpr int BlocksPerSlab = 16;  // the smallest slab
    static constexpr size_t PageBytes = 4096;  // the smallest page the pool touches blocks by

    ChunkPool();
    ~ChunkPool();
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    // A chunk record with at least `bytes` of 64-byte aligned data; its other fields are zeroed.
    Chunk* Acquire(size_t bytes);
    void Release(Chunk* chunk);
    // At least `freeBlocks` blocks waiting, in one new slab if need be, and every waiting block's
    // pages made resident: a battle's budget, taken when it starts, for the chunks its dead and its
    // effects will fill. Slabs added as the pool runs dry stay untouched until used.
    void Reserve(int freeBlocks);

    int SlabCount() const { return int(slabs_.size()); }
    int BlocksInUse() const { return inUse_; }
    // Blocks in all the slabs, in use or waiting: no list of chunks outgrows it until a slab is added.
    int BlockCount() const { return blocks_; }

private:
    struct Slab;
    void AddSlab(int blocks);
    std::vector<std::unique_ptr<Slab>> slabs_;
    std::vector<Chunk*> free_;
    int inUse_ = 0;
    int blocks_ = 0;  // in all the slabs
};

}  // namespace eng
