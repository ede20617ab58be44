#include "engine/ecs/BufferStorage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace eng {

namespace {
constexpr size_t Prefix = 16;  // before the data: the block's size class, keeping 16-byte alignment
constexpr size_t SmallestBlock = 64;
constexpr int ClassCount = 9;  // 64 bytes .. 16 KB
constexpr uint32_t Direct = 0xffffffffu;
// Free blocks kept per size, about a megabyte of each: enough for a battle's turnover.
constexpr int KeptBlocks[ClassCount] = {16384, 8192, 4096, 2048, 1024, 512, 256, 128, 64};

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    std::mutex mutex;
    FreeBlock* head = nullptr;
    int count = 0;
};

// Never destroyed: a buffer freed late in shutdown still finds its list. Kept blocks stay
// reachable from here, so leak checkers do not report them.
SizeClass* Classes() {
    static SizeClass* classes = new SizeClass[ClassCount];
    return classes;
}

std::byte* HeapBlock(size_t bytes) {
    auto* block = static_cast<std::byte*>(std::malloc(bytes));
    if (!block) {
        std::fprintf(stderr, "out of memory for a dynamic buffer\n");
        std::abort();
    }
    return block;
}

// A few blocks of each size kept by each thread in front of the shared lists: command-buffer
// playback copies and frees buffers one entity at a time, and a lock per block cost more than the
// copy. Refills and returns move half a cache at a time. A thread gives its blocks back on exit.
struct ThreadCache {
    static constexpr int Size = 32;
    struct Stack {
        FreeBlock* blocks[Size];
        int count = 0;
    };
    Stack stacks[ClassCount];

    ~ThreadCache();
    // Gives the top `n` blocks of class k to the shared list (or to the heap once it is full).
    void Return(int k, int n) {
        Stack& st = stacks[k];
        SizeClass& sc = Classes()[k];
        std::lock_guard<std::mutex> lock(sc.mutex);
        for (; n > 0; --n) {
            FreeBlock* b = st.blocks[--st.count];
            if (sc.count < KeptBlocks[k]) {
                b->next = sc.head;
                sc.head = b;
                ++sc.count;
            } else {
                std::free(b);
            }
        }
    }
    // Takes up to `n` blocks of class k from the shared list.
    void Refill(int k, int n) {
        Stack& st = stacks[k];
        SizeClass& sc = Classes()[k];
        std::lock_guard<std::mutex> lock(sc.mutex);
        for (; n > 0 && sc.head; --n) {
            FreeBlock* b = sc.head;
            sc.head = b->next;
            --sc.count;
            st.blocks[st.count++] = b;
        }
    }
};

// Set once the thread's cache is gone (buffers freed by static destructors on the main thread
// come after it): from then on the thread uses the shared lists directly.
thread_local bool cacheGone = false;

ThreadCache::~ThreadCache() {
    for (int k = 0; k < ClassCount; ++k) Return(k, stacks[k].count);
    cacheGone = true;
}

ThreadCache* LocalCache() {
    if (cacheGone) return nullptr;
    thread_local ThreadCache cache;
    return &cache;
}
}  // namespace

std::byte* BufferStorage::Allocate(size_t bytes) {
    size_t block = SmallestBlock;
    int k = 0;
    while (block - Prefix < bytes && k < ClassCount) {
        block *= 2;
        ++k;
    }
    if (k == ClassCount) {
        std::byte* raw = HeapBlock(bytes + Prefix);
        *reinterpret_cast<uint32_t*>(raw) = Direct;
        return raw + Prefix;
    }
    std::byte* raw = nullptr;
    if (ThreadCache* cache = LocalCache()) {
        ThreadCache::Stack& st = cache->stacks[k];
        if (st.count == 0) cache->Refill(k, ThreadCache::Size / 2);
        if (st.count > 0) raw = reinterpret_cast<std::byte*>(st.blocks[--st.count]);
    } else {
        SizeClass& sc = Classes()[k];
        std::lock_guard<std::mutex> lock(sc.mutex);
        if (FreeBlock* b = sc.head) {
            sc.head = b->next;
            --sc.count;
            raw = reinterpret_cast<std::byte*>(b);
        }
    }
    if (!raw) raw = HeapBlock(block);
    *reinterpret_cast<uint32_t*>(raw) = uint32_t(k);
    return raw + Prefix;
}

void BufferStorage::Free(std::byte* data) {
    if (!data) return;
    std::byte* raw = data - Prefix;
    const uint32_t k = *reinterpret_cast<const uint32_t*>(raw);
    if (k != Direct) {
        if (ThreadCache* cache = LocalCache()) {
            ThreadCache::Stack& st = cache->stacks[k];
            if (st.count == ThreadCache::Size) cache->Return(int(k), ThreadCache::Size / 2);
            st.blocks[st.count++] = reinterpret_cast<FreeBlock*>(raw);
            return;
        }
        SizeClass& sc = Classes()[k];
        std::lock_guard<std::mutex> lock(sc.mutex);
        if (sc.count < KeptBlocks[k]) {
            auto* b = reinterpret_cast<FreeBlock*>(raw);
            b->next = sc.head;
            sc.head = b;
            ++sc.count;
            return;
        }
    }
    std::free(raw);
}

}  // namespace eng
