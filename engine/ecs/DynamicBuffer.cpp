/*
 * Grows, frees and copies the element block behind a BufferHeader as raw bytes, which holds
 * because component types must be trivially copyable.
 */
#include "engine/ecs/DynamicBuffer.h"

#include "engine/ecs/BufferStorage.h"

#include <algorithm>
#include <cstdio>

namespace eng::detail {

void GrowBuffer(BufferHeader& header, int32_t minCapacity, uint32_t elementSize) {
    // Doubling keeps repeated appends cheap: 4, 8, 16. A request for 20 at capacity 8 gets exactly
    // 20.
    int32_t capacity = std::max<int32_t>({minCapacity, header.capacity * 2, 4});
    std::byte* data = BufferStorage::Allocate(size_t(capacity) * elementSize);
    // The old block whole, as a reallocation would keep it.
    if (header.capacity > 0) std::memcpy(data, header.data, size_t(header.capacity) * elementSize);
    // Needs the old capacity, still in the header here, because the byte size picks the block's
    // free list.
    BufferStorage::Free(header.data, size_t(header.capacity) * elementSize);
    header.data = data;
    header.capacity = capacity;
}

void FreeBuffer(BufferHeader& header, uint32_t elementSize) {
    BufferStorage::Free(header.data, size_t(header.capacity) * elementSize);
    header = {};
}

void CopyBuffer(BufferHeader& dst, const BufferHeader& src, uint32_t elementSize) {
    dst = {};
    if (src.length == 0) return;
    GrowBuffer(dst, src.length, elementSize);
    std::memcpy(dst.data, src.data, size_t(src.length) * elementSize);
    dst.length = src.length;
}

}  // namespace eng::detail
