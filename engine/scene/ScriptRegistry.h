#pragma once
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/scene/EnumRegistry.h"
#include "engine/scene/ScriptType.h"

namespace eng {

// Script types content files may name, registered explicitly by the game at start-up
// (RegisterGameScripts), and the enums their fields use. Abstract types may be registered too:
// their names can select scripts in references ({"template": ..., "script": "BaseUnit"}).
class ScriptRegistry {
public:
    template <class T>
    void Register(std::string name) {
        Add(std::move(name), ScriptType<T>::Get());
    }

    const ScriptTypeInfo* Find(std::string_view name) const;
    // The registered name of a type; empty when it is not registered.
    std::string_view NameOf(std::type_index type) const;
    std::string_view NameOf(const ScriptTypeInfo& type) const { return NameOf(type.CppType()); }

    EnumRegistry& Enums() { return enums_; }
    const EnumRegistry& Enums() const { return enums_; }

private:
    void Add(std::string name, const ScriptTypeInfo& type);

    std::unordered_map<std::string, const ScriptTypeInfo*> byName_;
    std::unordered_map<std::type_index, std::string> names_;
    EnumRegistry enums_;
};

}  // namespace eng
