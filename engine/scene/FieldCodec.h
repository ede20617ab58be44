#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class GameObject;
class Script;
class ReferenceVisitor;
struct EnumInfo;

// Where a value sits in its file: the JSON pointer (for line and column) and the field path
// shown to the author ("availableForSpawnUnits[1].unit").
struct FieldSite {
    std::string pointer;
    std::string field;

    FieldSite Member(std::string_view name) const;
    FieldSite Element(size_t index) const;
};

// A reference field as written in JSON, handed to the loader to resolve once the target exists.
struct ReferenceRequest {
    std::string object;        // path of an object in the same file ("Tank/Turret")
    std::string templatePath;  // or a template's root ("shells/RifleBullet")
    std::string script;        // optional script type name the target script must have
    // For script fields, the C++ type the field holds (the loader looks for a script of it).
    const std::type_info* scriptType = nullptr;
    // Stores the target. For script fields `script` is a candidate on the target object; the
    // call returns false when it is not of the field's type and the loader tries the next one.
    std::function<bool(GameObject& target, Script* script)> assign;
};

// What a codec needs from the loader while reading one file.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    virtual void Error(const FieldSite& site, std::string message) = 0;
    virtual const EnumInfo* FindEnum(std::type_index type) const = 0;
    virtual void Reference(const FieldSite& site, ReferenceRequest request) = 0;
    // `path` is relative to content/.
    virtual bool AssetExists(const std::string& path) const = 0;
};

// Reads, copies and walks the references of one C++ field type.
class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    virtual void Read(const nlohmann::json& value, void* field, FieldReader& reader,
                      const FieldSite& site) const = 0;
    virtual void Copy(void* destination, const void* source) const = 0;
    virtual void VisitReferences(void* field, ReferenceVisitor& visitor) const {}
};

template <class V>
class TypedCodec : public FieldCodec {
public:
    void Copy(void* destination, const void* source) const override {
        *static_cast<V*>(destination) = *static_cast<const V*>(source);
    }
};

}  // namespace eng
