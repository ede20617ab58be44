#pragma once
#include <cstdint>
#include <functional>

namespace eng {

// An entity handle: a slot index and the slot's version when the handle was made.
// The null entity has both 0; slot 0 is never handed out.
struct Entity {
    int32_t Index = 0;
    int32_t Version = 0;

    static constexpr Entity Null() { return {}; }
    constexpr bool IsNull() const { return Index == 0 && Version == 0; }
    friend constexpr bool operator==(Entity a, Entity b) = default;
    friend constexpr bool operator<(Entity a, Entity b) {
        return a.Index != b.Index ? a.Index < b.Index : a.Version < b.Version;
    }
};

}  // namespace eng

template <>
struct std::hash<eng::Entity> {
    size_t operator()(eng::Entity e) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(uint32_t(e.Index)) << 32) | uint32_t(e.Version));
    }
};
