#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

namespace eng {

// Memory for companion objects copied into new instances (object and shared count in one block,
// through std::allocate_shared). A released block goes on a free list for its type and serves the
// next copy, so a battle that makes and drops sounding effects every frame stops calling the heap
// for them. Only memory is reused: each object is still destroyed when its last owner lets go,
// before its block can serve another. Owners may let go on any thread, hence the lock. Under the
// address sanitizer every block comes from the heap, so a use after release is still caught.
// A battle takes a budget at load (EntityManager::ReserveInstances): a copy made with a budgeting
// allocator first makes sure that many free blocks wait on its type's list, so the copies made
// while live effects climb to their peak find memory instead of calling the heap.
template <class T>
class CompanionAllocator {
public:
    using value_type = T;
    CompanionAllocator() = default;
    explicit CompanionAllocator(int budget) : budget_(budget) {}
    template <class U>
    CompanionAllocator(const CompanionAllocator<U>& other) : budget_(other.budget_) {}

    T* allocate(size_t n) {
        if (n == 1 && Pooled) {
            if (budget_ > 0) Blocks().Reserve(budget_);
            return static_cast<T*>(Blocks().Take());
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) {
        if (n == 1 && Pooled) Blocks().Give(p);
        else std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const CompanionAllocator<U>&) const { return true; }

private:
    template <class U>
    friend class CompanionAllocator;
    int budget_ = 0;  // free blocks the list should hold before this copy takes one
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool Pooled = false;
#else
    static constexpr bool Pooled = sizeof(T) >= sizeof(void*) && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__;
#endif
    // Released blocks, linked through their first word; at most `limit` are kept: 4,096, or the
    // budget when that is larger.
    struct FreeList {
        std::mutex mutex;
        void* head = nullptr;
        int count = 0;
        int limit = 4096;

        // At least `blocks` on the list, the missing ones from the heap now.
        void Reserve(int blocks) {
            std::lock_guard<std::mutex> lock(mutex);
            limit = std::max(limit, blocks);
            for (; count < blocks; ++count) {
                void* block = ::operator new(sizeof(T));
                *static_cast<void**>(block) = head;
                head = block;
            }
        }

        void* Take() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (void* block = head) {
                    head = *static_cast<void**>(block);
                    --count;
                    return block;
                }
            }
            return ::operator new(sizeof(T));
        }
        void Give(void* block) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (count < limit) {
                    *static_cast<void**>(block) = head;
                    head = block;
                    ++count;
                    return;
                }
            }
            ::operator delete(block);
        }
    };
    // Never destroyed, so an object released late in shutdown still finds its list.
    static FreeList& Blocks() {
        static FreeList* list = new FreeList();
        return *list;
    }
};

}  // namespace eng
