#include "engine/ecs/BufferStorage.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <vector>

namespace eng {

namespace {
constexpr size_t Prefix = 16;  // before the data: the block's size class, keeping 16-byte alignment
constexpr size_t SmallestBlock = 64;
constexpr int ClassCount = BufferStorage::SizeClasses;  // 64 bytes .. 16 KB
constexpr uint32_t Direct = 0xffffffffu;
// Free blocks kept per size, about a megabyte of each: enough for a battle's turnover.
constexpr int KeptBlocks[ClassCount] = {16384, 8192, 4096, 2048, 1024, 512, 256, 128, 64};

struct FreeBlock;

// The free blocks are a list of pointers with room for `limit` of them, not a chain through the
// blocks: handing out or taking back a batch touches none of the (cold) blocks.
struct SizeClass {
    std::mutex mutex;
    std::vector<FreeBlock*> free;
    int limit = 0;  // free blocks kept: KeptBlocks, or the budget when larger

    void Push(FreeBlock* b) { free.push_back(b); }  // within the room taken for `limit`
    FreeBlock* Pop() {
        if (free.empty()) return nullptr;
        FreeBlock* b = free.back();
        free.pop_back();
        return b;
    }
    bool Full() const { return int(free.size()) >= limit; }
};

// Never destroyed: a buffer freed late in shutdown still finds its list. Kept blocks stay
// reachable from here, so leak checkers do not report them.
SizeClass* Classes() {
    static SizeClass* classes = [] {
        auto* made = new SizeClass[ClassCount];
        for (int k = 0; k < ClassCount; ++k) {
            made[k].limit = KeptBlocks[k];
            made[k].free.reserve(size_t(KeptBlocks[k]));
        }
        return made;
    }();
    return classes;
}

size_t BlockBytes(int k) { return SmallestBlock << k; }

// Through operator new, like every other allocation, so the programs that count the heap calls
// of a frame see these too.
std::byte* HeapBlock(size_t bytes) { return static_cast<std::byte*>(::operator new(bytes)); }
void HeapFree(void* block) { ::operator delete(block); }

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
            if (!sc.Full())
                sc.Push(b);
            else
                HeapFree(b);
        }
    }
    // Takes up to `n` blocks of class k from the shared list.
    void Refill(int k, int n) {
        Stack& st = stacks[k];
        SizeClass& sc = Classes()[k];
        std::lock_guard<std::mutex> lock(sc.mutex);
        for (; n > 0 && !sc.free.empty(); --n) st.blocks[st.count++] = sc.Pop();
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

int BufferStorage::SizeClassOf(size_t bytes) {
    int k = 0;
    while (k < ClassCount && BlockBytes(k) - Prefix < bytes) ++k;
    return k < ClassCount ? k : -1;
}

void BufferStorage::Reserve(int sizeClass, int blocks) {
    if (sizeClass < 0 || sizeClass >= ClassCount) return;
    SizeClass& sc = Classes()[sizeClass];
    std::lock_guard<std::mutex> lock(sc.mutex);
    sc.limit = std::max(sc.limit, blocks);
    sc.free.reserve(size_t(sc.limit));
    while (int(sc.free.size()) < blocks) sc.Push(reinterpret_cast<FreeBlock*>(HeapBlock(BlockBytes(sizeClass))));
}

std::byte* BufferStorage::Allocate(size_t bytes) {
    const int k = SizeClassOf(bytes);
    if (k < 0) {
        std::byte* raw = HeapBlock(bytes + Prefix);
        *reinterpret_cast<uint32_t*>(raw) = Direct;
        return raw + Prefix;
    }
    std::byte* raw = nullptr;
    if (ThreadCache* cache = LocalCache()) {
        ThreadCache::Stack& st = cache->stacks[k];
        if (st.count == 0) cache->Refill(k, ThreadCache::Size / 2);
        if (st.count > 0) raw = reinterpret_cast<std::byte*>(st.blocks[--st.count]);
        // The next block of this size is written as soon as it is handed out (its size class,
        // then the copied elements), and a block back from the shared list is cold: ask for it now.
        if (st.count > 0) __builtin_prefetch(st.blocks[st.count - 1], 1);
    } else {
        SizeClass& sc = Classes()[k];
        std::lock_guard<std::mutex> lock(sc.mutex);
        raw = reinterpret_cast<std::byte*>(sc.Pop());
    }
    if (!raw) raw = HeapBlock(BlockBytes(k));
    *reinterpret_cast<uint32_t*>(raw) = uint32_t(k);
    return raw + Prefix;
}

void BufferStorage::Free(std::byte* data) {
    if (!data) return;
    FreeClass(data, *reinterpret_cast<const uint32_t*>(data - Prefix));
}

void BufferStorage::Free(std::byte* data, size_t bytes) {
    if (!data) return;
    const int k = SizeClassOf(bytes);
    const uint32_t sizeClass = k < 0 ? Direct : uint32_t(k);
    assert(*reinterpret_cast<const uint32_t*>(data - Prefix) == sizeClass && "freed with another size");
    FreeClass(data, sizeClass);
}

void BufferStorage::FreeClass(std::byte* data, uint32_t k) {
    std::byte* raw = data - Prefix;
    if (k != Direct) {
        if (ThreadCache* cache = LocalCache()) {
            ThreadCache::Stack& st = cache->stacks[k];
            if (st.count == ThreadCache::Size) cache->Return(int(k), ThreadCache::Size / 2);
            st.blocks[st.count++] = reinterpret_cast<FreeBlock*>(raw);
            return;
        }
        SizeClass& sc = Classes()[k];
        std::lock_guard<std::mutex> lock(sc.mutex);
        if (!sc.Full()) {
            sc.Push(reinterpret_cast<FreeBlock*>(raw));
            return;
        }
    }
    HeapFree(raw);
}

}  // namespace eng
