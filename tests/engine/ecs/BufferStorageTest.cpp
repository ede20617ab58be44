#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/ecs/BufferStorage.h"
#include "engine/ecs/Ecs.h"

using namespace eng;

// Instantiated effects copy their template's buffers and destroyed ones free them, every frame:
// a freed block must be handed out again for the next buffer of its size, not go to the heap.
TEST(BufferStorage, AFreedBlockServesTheNextBufferOfItsSize) {
    std::byte* a = BufferStorage::Allocate(100);
    BufferStorage::Free(a);
    void* other = std::malloc(128);  // would take a block the heap had been given back
    std::byte* b = BufferStorage::Allocate(90);  // the same size class
    EXPECT_EQ(a, b);
    std::free(other);
    std::byte* large = BufferStorage::Allocate(1 << 20);  // past the largest class: the heap
    std::memset(large, 1, 1 << 20);
    BufferStorage::Free(large);
    BufferStorage::Free(b);
    BufferStorage::Free(nullptr);
}

// Destroyed effects give their blocks back by size, without reading the block: each size must
// land on the list it was taken from (the next buffer of that size gets the block again), and a
// block past the largest size must go back to the heap (the address sanitizer checks that).
TEST(BufferStorage, ABlockFreedByItsSizeServesTheNextBufferOfThatSize) {
    for (size_t bytes : {size_t(1), size_t(48), size_t(49), size_t(100), size_t(4000), size_t(16368)}) {
        std::byte* a = BufferStorage::Allocate(bytes);
        std::memset(a, 7, bytes);
        BufferStorage::Free(a, bytes);
        std::byte* b = BufferStorage::Allocate(bytes);
        EXPECT_EQ(a, b) << bytes;
        BufferStorage::Free(b, bytes);
    }
    std::byte* large = BufferStorage::Allocate(size_t(1) << 20);
    std::memset(large, 1, size_t(1) << 20);
    BufferStorage::Free(large, size_t(1) << 20);
}

// A budget puts blocks on the free list at load: each must be handed out once, whole.
TEST(BufferStorage, ABudgetsBlocksAreHandedOutOnceEach) {
    constexpr int Blocks = 300;
    const int k = BufferStorage::SizeClassOf(200);
    ASSERT_GE(k, 0);
    EXPECT_EQ(BufferStorage::SizeClassOf(size_t(1) << 20), -1);
    BufferStorage::Reserve(k, Blocks);
    std::vector<std::byte*> blocks;
    for (int i = 0; i < Blocks; ++i) {
        blocks.push_back(BufferStorage::Allocate(200));
        std::memset(blocks.back(), i & 0xff, 200);
    }
    for (int i = 0; i < Blocks; ++i)
        for (int b : {0, 199}) ASSERT_EQ(blocks[size_t(i)][b], std::byte(i & 0xff)) << i;
    for (std::byte* b : blocks) BufferStorage::Free(b);
}

namespace {
struct Note : IBufferElementData {
    int value;
};
}  // namespace

// Jobs grow buffers on many threads at once; run under the thread sanitizer too.
TEST(BufferStorage, BuffersGrowOnManyThreadsAndKeepTheirElements) {
    EntityManager em;
    std::vector<Entity> es;
    for (int i = 0; i < 8; ++i) es.push_back(em.CreateEntity<Note>());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            auto notes = em.GetBuffer<Note>(es[size_t(t)]);
            for (int i = 0; i < 5000; ++i) notes.Add({{}, t * 10000 + i});
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) {
        auto notes = em.GetBuffer<Note>(es[size_t(t)]);
        ASSERT_EQ(notes.Length(), 5000);
        for (int i = 0; i < 5000; i += 499) EXPECT_EQ(notes[i].value, t * 10000 + i);
    }
}
