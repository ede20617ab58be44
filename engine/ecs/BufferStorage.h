#pragma once
#include <cstddef>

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
};

}  // namespace eng
