#include "engine/scene/ScriptRegistry.h"

#include <cassert>

namespace eng {

const ScriptTypeInfo* ScriptRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

std::string_view ScriptRegistry::NameOf(std::type_index type) const {
    auto it = names_.find(type);
    return it == names_.end() ? std::string_view{} : std::string_view(it->second);
}

void ScriptRegistry::Add(std::string name, const ScriptTypeInfo& type) {
    // One name per type and one type per name; anything else is a slip in the registration code.
    assert(!byName_.count(name) && !names_.count(type.CppType()) && "script type registered twice");
    names_.emplace(type.CppType(), name);
    byName_.emplace(std::move(name), &type);
}

}  // namespace eng
