/*
 * Replaces the program's global operator new and delete so that allocations can be counted. Each
 * form of new adds one to a shared counter, directly or through the form it forwards to, and takes
 * memory from malloc or aligned_alloc; each delete hands it back to free. The counter is not reset
 * here, so callers compare two readings.
 */
#include "HeapCount.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so it is ready for allocations made by the constructors of other globals.
std::atomic<uint64_t> allocations{0};
}  // namespace

uint64_t HeapCount::Allocations() { return allocations.load(std::memory_order_relaxed); }

// The program's own operator new, counting, over malloc; the sanitizers still watch malloc and free.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // aligned_alloc expects a size that is a multiple of the alignment: with 64, a request for 100
    // bytes becomes (100 + 63) / 64 * 64 = 128.
    const std::size_t a = std::max(std::size_t(align), sizeof(void*));
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
// The no-throw forms (temporary buffers of stable sorts use them) count too, and free as the others.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // Failure is reported as null, since a throw from a noexcept function would end the program.
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = std::max(std::size_t(align), sizeof(void*));
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
    return operator new(size, align, tag);
}
// free takes null and memory from aligned_alloc too, so all forms share one body.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
