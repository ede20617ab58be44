#pragma once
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
template <class T>
class CompanionAllocator {
public:
    using value_type = T;
    CompanionAllocator() = default;
    template <class U>
    CompanionAllocator(const CompanionAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n == 1 && Pooled) return static_cast<T*>(Blocks().Take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) {
        if (n == 1 && Pooled) Blocks().Give(p);
        else std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const CompanionAllocator<U>&) const { return true; }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool Pooled = false;
#else
    static constexpr bool Pooled = sizeof(T) >= sizeof(void*) && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__;
#endif
    // Released blocks, linked through their first word; at most Limit are kept.
    struct FreeList {
        static constexpr int Limit = 4096;
        std::mutex mutex;
        void* head = nullptr;
        int count = 0;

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
                if (count < Limit) {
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
