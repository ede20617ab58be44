/*
 * Looks up enum types by C++ type and their members by name.
 */
#include "engine/scene/EnumRegistry.h"

#include <cassert>

namespace eng {

// Null means no such member, so a member whose value is 0 stays distinguishable; the pointer
// reaches into `members` and lasts only as long as its entries.
const int32_t* EnumInfo::Find(std::string_view member) const {
    for (const auto& [n, v] : members)
        if (n == member) return &v;
    return nullptr;
}

std::string EnumInfo::MemberList() const {
    std::string s;
    for (const auto& [n, v] : members) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

const EnumInfo* EnumRegistry::Find(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

void EnumRegistry::Add(std::type_index type, EnumInfo info) {
    bool added = enums_.emplace(type, std::move(info)).second;
    assert(added && "enum type registered twice");
    (void)added;
}

}  // namespace eng
