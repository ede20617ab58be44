/*
 * Hands out dense type indices in registration order under a lock and keeps each type's TypeInfo
 * in one fixed array at that index.
 */
#include "engine/ecs/ComponentType.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {
std::mutex registryMutex;
std::atomic<int> registeredCount{0};
}  // namespace

std::array<TypeInfo, MaxComponentTypes>& TypeRegistry::Infos() {
    static std::array<TypeInfo, MaxComponentTypes> infos;
    return infos;
}

int TypeRegistry::Count() { return registeredCount.load(std::memory_order_acquire); }

TypeIndex TypeRegistry::Register(const TypeInfo& info) {
    std::lock_guard lock(registryMutex);
    int index = registeredCount.load(std::memory_order_relaxed);
    if (index >= MaxComponentTypes) {
        std::fprintf(stderr, "too many component types (limit %d)\n", MaxComponentTypes);
        std::abort();
    }
    Infos()[index] = info;
    // Stored after the entry is written, so a thread whose Count() returns index + 1 also sees
    // that entry filled in.
    registeredCount.store(index + 1, std::memory_order_release);
    return static_cast<TypeIndex>(index);
}

}  // namespace eng
