#pragma once
#include <cstdint>

// Counts every heap allocation made through operator new in this test program, on any thread, so
// a test can show that a stretch of work allocated nothing.
class HeapCount {
public:
    static uint64_t Allocations();
};
