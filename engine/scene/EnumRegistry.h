#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

// The member names of one enum type, as content files write them ("Usa").
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int32_t>> members;

    const int32_t* Find(std::string_view member) const;
    // "Unknown, Player, Enemy" for messages.
    std::string MemberList() const;
};

// Enum types that script fields may hold, each registered once with all its members.
class EnumRegistry {
public:
    template <class E>
    void Register(std::string name, std::initializer_list<std::pair<const char*, E>> members) {
        static_assert(std::is_enum_v<E>);
        EnumInfo info{std::move(name), {}};
        for (const auto& [member, value] : members) info.members.emplace_back(member, int32_t(value));
        Add(std::type_index(typeid(E)), std::move(info));
    }

    const EnumInfo* Find(std::type_index type) const;
    template <class E>
    const EnumInfo* Find() const {
        return Find(std::type_index(typeid(E)));
    }

private:
    void Add(std::type_index type, EnumInfo info);

    std::unordered_map<std::type_index, EnumInfo> enums_;
};

}  // namespace eng
