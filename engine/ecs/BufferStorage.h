#pragma once
#include <cstddef>
#include <cstdint>

namespace eng {

// Storage of dynamic buffers' elements. Every shell, effect and death instantiated in a battle
// copies its template's buffers, and every one destroyed frees them: tens of heap calls a frame.
// Blocks come in sizes of powers of two and go back to a free list of their size when freed, so a
// steady battle reuses them. Thread-safe: jobs grow buffers too; each thread keeps a few blocks of
// each size in front of the shared lists, so most calls take no lock. Blocks past the largest size go
// straight to the heap.
class BufferStorage {
public:
    // A block of at least `bytes`, 16-byte aligned.
    static std::byte* Allocate(size_t bytes);
    static void Free(std::byte* data);
    // The same, given the `bytes` the block was allocated for: the block itself is not read, so
    // freeing the buffers of a destroyed effect touches none of its cold blocks.
    static void Free(std::byte* data, size_t bytes);

    // Sizes of blocks kept; the one serving `bytes`, or -1 when that goes straight to the heap.
    static constexpr int SizeClasses = 9;
    static int SizeClassOf(size_t bytes);
    // Makes sure at least `blocks` free blocks of the size wait on the shared list, taking the
    // missing ones from the heap now, and keeps that many when they are freed: a battle's budget,
    // taken at load, so buffers copied while live effects climb to their peak find storage waiting.
    static void Reserve(int sizeClass, int blocks);

private:
    static void FreeClass(std::byte* data, uint32_t sizeClass);
};

}  // namespace eng
