#pragma once
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/FieldCodec.h"

namespace eng {

// The numbers a number field accepts, declared with the field: content outside it is an error
// naming file, line and field, so a template cannot carry a negative price.
struct FieldRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();

    static FieldRange AtLeast(double min) { return {min, std::numeric_limits<double>::infinity()}; }
    static FieldRange Between(double min, double max) { return {min, max}; }
    bool Contains(double value) const { return value >= min && value <= max; }
    // "0 or more", "from 0 to 360"
    std::string Describe() const;
};

// One editor-set field: its JSON name, how its value is read, and where it lives in a record.
struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    // Record pointer -> member pointer. For scripts the record pointer is the Script* of the
    // object (so a base type's fields work on every derived type), for structs the struct itself.
    std::function<void*(void*)> address;
    // Numbers outside it are refused; none: any number the field's type holds.
    std::optional<FieldRange> range;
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
    void AddField(std::string name, const FieldCodec& codec, std::function<void*(void*)> address,
                  std::optional<FieldRange> range = std::nullopt);
    void AddFields(const RecordInfo& base);

    std::vector<FieldInfo> fields_;
};

}  // namespace eng
