#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "engine/navigation/OpenCellHeap.h"

using namespace eng;

// The way-round search's heap pops keys in the order a plain binary heap does, with pushes and
// pops interleaved as a search makes them, duplicates and an emptied heap included.
TEST(OpenCellHeap, PopsAsAPlainHeapDoes) {
    std::mt19937 random(3);
    std::vector<uint64_t> storage;
    for (int round = 0; round < 50; ++round) {
        OpenCellHeap heap(storage);
        std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<uint64_t>> plain;
        const uint64_t range = round % 2 ? 40 : 1u << 30;  // many equal keys, or few
        for (int step = 0; step < 4000; ++step) {
            const int pushes = int(random() % 4);
            for (int k = 0; k < pushes; ++k) {
                const uint64_t key = random() % range;
                heap.Push(key);
                plain.push(key);
            }
            ASSERT_EQ(heap.Empty(), plain.empty());
            if (plain.empty()) continue;
            ASSERT_EQ(heap.Pop(), plain.top());
            plain.pop();
        }
        while (!plain.empty()) {
            ASSERT_FALSE(heap.Empty());
            ASSERT_EQ(heap.Pop(), plain.top());
            plain.pop();
        }
        EXPECT_TRUE(heap.Empty());
    }
}
