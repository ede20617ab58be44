#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/ecs/Entity.h"

namespace eng {

// Marker base of dynamic-buffer element types: `struct Child : IBufferElementData { Entity Value; };`
struct IBufferElementData {};

// Template entities carry this tag; queries leave them out unless asked.
struct Prefab {};

// The list of entities instantiated together with a template's root (root first).
struct LinkedEntityGroup : IBufferElementData {
    Entity Value;
};

// Offsets of the entity fields of a component or buffer element, so that instantiating a linked
// group can point references at the copies. Declare with ECS_ENTITY_FIELDS(Type, field, ...).
template <class T>
struct EntityRefs {
    static std::span<const uint32_t> Offsets() { return {}; }
};

#define ECS_ENTITY_FIELDS(Type, ...)                                                     \
    template <>                                                                          \
    struct eng::EntityRefs<Type> {                                                       \
        static std::span<const uint32_t> Offsets() {                                     \
            static const auto offsets = [] {                                             \
                std::vector<uint32_t> v;                                                 \
                ECS_ENTITY_FIELDS_EXPAND_(Type, __VA_ARGS__)                             \
                return v;                                                                \
            }();                                                                         \
            return offsets;                                                              \
        }                                                                                \
    }
#define ECS_EF_ONE_(Type, f) v.push_back(static_cast<uint32_t>(offsetof(Type, f)));
#define ECS_EF_1_(T, a) ECS_EF_ONE_(T, a)
#define ECS_EF_2_(T, a, ...) ECS_EF_ONE_(T, a) ECS_EF_1_(T, __VA_ARGS__)
#define ECS_EF_3_(T, a, ...) ECS_EF_ONE_(T, a) ECS_EF_2_(T, __VA_ARGS__)
#define ECS_EF_4_(T, a, ...) ECS_EF_ONE_(T, a) ECS_EF_3_(T, __VA_ARGS__)
#define ECS_EF_5_(T, a, ...) ECS_EF_ONE_(T, a) ECS_EF_4_(T, __VA_ARGS__)
#define ECS_EF_6_(T, a, ...) ECS_EF_ONE_(T, a) ECS_EF_5_(T, __VA_ARGS__)
#define ECS_EF_PICK_(_1, _2, _3, _4, _5, _6, N, ...) N
#define ECS_ENTITY_FIELDS_EXPAND_(T, ...)                                                        \
    ECS_EF_PICK_(__VA_ARGS__, ECS_EF_6_, ECS_EF_5_, ECS_EF_4_, ECS_EF_3_, ECS_EF_2_, ECS_EF_1_) \
    (T, __VA_ARGS__)

using TypeIndex = uint16_t;
inline constexpr int MaxComponentTypes = 1024;

struct TypeInfo {
    const char* name = "";
    uint32_t size = 0;       // bytes in a chunk column (0 for tags)
    uint32_t align = 1;
    uint32_t elementSize = 0;  // buffers: bytes per element
    uint32_t elementAlign = 1;
    const void* defaultValue = nullptr;  // a value-initialised T, for new columns
    bool isTag = false;
    bool isBuffer = false;
    bool isManaged = false;  // a Managed<T> tag: the entity has a companion object
    std::span<const uint32_t> entityOffsets;  // in the component, or in each buffer element
};

// Process-wide registry of component types, filled on first use of each type.
class TypeRegistry {
public:
    static const TypeInfo& Get(TypeIndex index) { return Infos()[index]; }
    static int Count();
    static TypeIndex Register(const TypeInfo& info);

private:
    static std::array<TypeInfo, MaxComponentTypes>& Infos();
};

// Storage header of one entity's dynamic buffer, kept in the chunk column.
struct BufferHeader {
    std::byte* data = nullptr;
    int32_t length = 0;
    int32_t capacity = 0;
};

template <class T>
inline constexpr bool IsBufferType = std::is_base_of_v<IBufferElementData, T>;

template <class T>
struct Managed;
template <class T>
inline constexpr bool IsManagedTag = false;
template <class T>
inline constexpr bool IsManagedTag<Managed<T>> = true;

template <class T>
inline constexpr bool IsTagType = std::is_empty_v<T> && !IsBufferType<T>;

template <class T>
struct ComponentType {
    static_assert(std::is_trivially_copyable_v<T>, "components are plain value records");
    static TypeIndex Index() {
        static const TypeIndex index = [] {
            TypeInfo info;
            info.name = typeid(T).name();
            if constexpr (IsBufferType<T>) {
                info.isBuffer = true;
                info.size = sizeof(BufferHeader);
                info.align = alignof(BufferHeader);
                info.elementSize = sizeof(T);
                info.elementAlign = alignof(T);
            } else if constexpr (IsTagType<T>) {
                info.isTag = true;
                info.isManaged = IsManagedTag<T>;
            } else {
                static const T defaultValue{};
                info.size = sizeof(T);
                info.align = alignof(T);
                info.defaultValue = &defaultValue;
            }
            info.entityOffsets = EntityRefs<T>::Offsets();
            return TypeRegistry::Register(info);
        }();
        return index;
    }
};

template <class... Ts>
struct TypeList {};

// Tag that marks an entity as having a managed companion object of type T.
template <class T>
struct Managed {};

}  // namespace eng

ECS_ENTITY_FIELDS(eng::LinkedEntityGroup, Value);
