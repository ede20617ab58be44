#pragma once
#include <cstdint>

// Counts every heap allocation made through operator new in the program that links HeapCount.cpp
// (a test or a benchmark), on any thread, so it can show that a stretch of work allocated nothing.
class HeapCount {
public:
    static uint64_t Allocations();
};
