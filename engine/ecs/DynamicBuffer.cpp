#include "engine/ecs/DynamicBuffer.h"

#include <algorithm>
#include <cstdio>

namespace eng::detail {

void GrowBuffer(BufferHeader& header, int32_t minCapacity, uint32_t elementSize) {
    int32_t capacity = std::max<int32_t>({minCapacity, header.capacity * 2, 4});
    auto* data = static_cast<std::byte*>(std::realloc(header.data, size_t(capacity) * elementSize));
    if (!data) {
        std::fprintf(stderr, "out of memory growing a dynamic buffer\n");
        std::abort();
    }
    header.data = data;
    header.capacity = capacity;
}

void FreeBuffer(BufferHeader& header) {
    std::free(header.data);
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
