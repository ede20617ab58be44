/*
 * Gives typed, vector-like access to a buffer whose header sits in a chunk column and whose
 * elements sit in a separate block. The view holds just a pointer to that header, so copies of a
 * view see the same length and elements. Methods that add elements go through Reserve, which calls
 * GrowBuffer when capacity runs out, while removing elements keeps the block.
 */
#pragma once
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/ecs/ComponentType.h"

namespace eng {

namespace detail {
void GrowBuffer(BufferHeader& header, int32_t minCapacity, uint32_t elementSize);
// With the element size, so the block is given back without being read.
void FreeBuffer(BufferHeader& header, uint32_t elementSize);
void CopyBuffer(BufferHeader& dst, const BufferHeader& src, uint32_t elementSize);
}  // namespace detail

// A view of one entity's dynamic buffer; valid until the next structural change of that entity.
template <class T>
class DynamicBuffer {
public:
    DynamicBuffer() = default;
    explicit DynamicBuffer(BufferHeader* header) : header_(header) {}

    // False for a default-made view; the other methods dereference the header, so test this first
    // when a buffer may be absent.
    bool IsCreated() const { return header_ != nullptr; }
    int Length() const { return header_->length; }
    bool IsEmpty() const { return header_->length == 0; }
    T* data() { return reinterpret_cast<T*>(header_->data); }
    const T* data() const { return reinterpret_cast<const T*>(header_->data); }
    T& operator[](int i) {
        assert(i >= 0 && i < Length());
        return data()[i];
    }
    const T& operator[](int i) const {
        assert(i >= 0 && i < Length());
        return data()[i];
    }
    T* begin() { return data(); }
    T* end() { return data() + Length(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + Length(); }
    std::span<T> AsSpan() { return {data(), static_cast<size_t>(Length())}; }
    std::span<const T> AsSpan() const { return {data(), static_cast<size_t>(Length())}; }

    void Add(const T& value) {
        Reserve(header_->length + 1);
        data()[header_->length++] = value;
    }
    void AddRange(std::span<const T> values) {
        Reserve(header_->length + static_cast<int32_t>(values.size()));
        if (!values.empty()) std::memcpy(data() + header_->length, values.data(), values.size_bytes());
        header_->length += static_cast<int32_t>(values.size());
    }
    void RemoveAt(int i) {
        assert(i >= 0 && i < Length());
        // Keeps the order of the rest: with length 5 and i = 1, three elements move down one
        // place.
        std::memmove(data() + i, data() + i + 1, sizeof(T) * static_cast<size_t>(Length() - i - 1));
        --header_->length;
    }
    void Clear() { header_->length = 0; }
    void Resize(int length) {
        Reserve(length);
        // Clears what a shorter length left behind in the block. New elements are zero bytes, not
        // T's default member values.
        if (length > header_->length)
            std::memset(static_cast<void*>(data() + header_->length), 0,
                        sizeof(T) * static_cast<size_t>(length - header_->length));
        header_->length = length;
    }
    // Growing moves the elements to a new block, so pointers, references and spans taken earlier
    // go stale.
    void Reserve(int capacity) {
        if (capacity > header_->capacity) detail::GrowBuffer(*header_, capacity, sizeof(T));
    }

private:
    BufferHeader* header_ = nullptr;
};

}  // namespace eng
