#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/FieldCodec.h"

namespace eng {

// One editor-set field: its JSON name, how its value is read, and where it lives in a record.
struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    // Record pointer -> member pointer. For scripts the record pointer is the Script* of the
    // object (so a base type's fields work on every derived type), for structs the struct itself.
    std::function<void*(void*)> address;
};

// The declared fields of a script type or of a nested struct, in declaration order.
class RecordInfo {
public:
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;

    // Fills fields from a JSON object's members; a member that names no field is an error, a
    // missing member leaves the field at its initial value. `reserved` members are skipped.
    void ReadFields(const nlohmann::json& object, void* record, FieldReader& reader,
                    const FieldSite& site, std::initializer_list<std::string_view> reserved = {}) const;
    void CopyFields(void* destination, const void* source) const;
    void VisitReferences(void* record, ReferenceVisitor& visitor) const;

protected:
    void AddField(std::string name, const FieldCodec& codec, std::function<void*(void*)> address);
    void AddFields(const RecordInfo& base);

    std::vector<FieldInfo> fields_;
};

}  // namespace eng
