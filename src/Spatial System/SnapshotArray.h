#pragma once
#include <cstddef>
#include <cstdint>

// A fixed-length array owned by whoever holds it and freed explicitly with Dispose. Plain data, so
// the snapshot singleton can keep its arrays in a component and jobs can copy it for free.
template <class T>
struct SnapshotArray {
    T* data = nullptr;
    int32_t length = 0;

    static SnapshotArray Allocate(int32_t count) {
        SnapshotArray a;
        a.length = count > 0 ? count : 0;
        a.data = new T[size_t(a.length > 0 ? a.length : 1)]();
        return a;
    }

    bool IsCreated() const { return data != nullptr; }
    int32_t Length() const { return length; }
    void Dispose() {
        delete[] data;
        data = nullptr;
        length = 0;
    }

    T& operator[](int32_t i) const { return data[i]; }
    T* begin() const { return data; }
    T* end() const { return data + length; }
};
