#pragma once
#include <cstddef>
#include <cstdint>

// A fixed-length array owned by whoever holds it and freed explicitly with Dispose. Plain data, so
// the snapshot singleton can keep its arrays in a component and jobs can copy it for free.
template <class T>
struct SnapshotArray {
    T* data = nullptr;
    int32_t length = 0;
    int32_t capacity = 0;  // what the storage holds; Resize within it allocates nothing

    static SnapshotArray Allocate(int32_t count) {
        SnapshotArray a;
        a.length = count > 0 ? count : 0;
        a.capacity = a.length > 0 ? a.length : 1;
        a.data = new T[size_t(a.capacity)]();
        return a;
    }

    // Sets the length, keeping the storage when it is large enough (the snapshot is rebuilt every
    // frame at about the same size). Values already there are kept only when nothing grew; new
    // storage is zeroed.
    void Resize(int32_t count) {
        count = count > 0 ? count : 0;
        if (!IsCreated() || count > capacity) {
            Dispose();
            *this = Allocate(count + count / 8);  // room for a few more next time
        }
        length = count;
    }

    // Room for at least `count` values, the length kept; grown storage is zeroed.
    void Reserve(int32_t count) {
        if (IsCreated() && count <= capacity) return;
        const int32_t kept = length;
        Dispose();
        *this = Allocate(count);
        length = kept;
    }

    bool IsCreated() const { return data != nullptr; }
    int32_t Length() const { return length; }
    void Dispose() {
        delete[] data;
        data = nullptr;
        length = 0;
        capacity = 0;
    }

    T& operator[](int32_t i) const { return data[i]; }
    T* begin() const { return data; }
    T* end() const { return data + length; }
};
