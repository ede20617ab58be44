#pragma once
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "engine/scene/InjectionInfo.h"
#include "engine/scene/RecordInfo.h"

namespace eng {

class Script;

// What the engine knows of one script type: its fields (own and inherited), how to create and
// copy one, and how to test a script against it. Built once per type by ScriptType<T>::Get().
class ScriptTypeInfo : public RecordInfo {
public:
    std::type_index CppType() const { return type_; }
    bool IsAbstract() const { return create_ == nullptr; }
    bool IsInstance(const Script& script) const { return isInstance_(script); }
    // Null for abstract types.
    std::unique_ptr<Script> Create() const;
    // A copy of the script's fields, not yet attached to any object. Copy-constructs when the type
    // allows it; otherwise creates a default one and copies the declared fields.
    std::unique_ptr<Script> Clone(const Script& original) const;
    // What the dependency-injection container fills in scripts of this type (own and inherited).
    const InjectionInfo& Injection() const { return injection_; }

protected:
    explicit ScriptTypeInfo(std::type_index type) : type_(type) {}

    std::type_index type_;
    std::unique_ptr<Script> (*create_)() = nullptr;
    std::unique_ptr<Script> (*clone_)(const Script&) = nullptr;
    bool (*isInstance_)(const Script&) = nullptr;
    InjectionInfo injection_;
};

}  // namespace eng
