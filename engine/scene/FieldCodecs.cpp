/*
 * Turns JSON values into script field values, with one shared codec object per kind of field and
 * helpers for enums, lists and script references. A codec checks the shape of a value, reports a
 * mistake through FieldReader::Error with the value's site, and returns normally, so reading can
 * go on and find further mistakes. Plain values are stored at once. References to objects,
 * templates and scripts are only checked for shape here, then handed to FieldReader::Reference
 * with a callback that stores the target later. The field must therefore stay at its address until
 * that callback has run.
 */
#include "engine/scene/FieldCodecs.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"
#include "engine/scene/EnumRegistry.h"
#include "engine/scene/GameObject.h"

namespace eng {

using nlohmann::json;

namespace {

// Escapes a key for use in a JSON pointer: "a/b~c" becomes "a~1b~0c". Working one character at a
// time keeps the tildes it writes from being escaped again.
std::string EscapePointerToken(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// "string", "number 1.5", "boolean": what the author wrote, for messages.
std::string Got(const json& v) {
    // type_name() says just "number" for integers and fractions alike, so the value is added to
    // show why 1.5 was refused where an integer was expected.
    if (v.is_number()) return "number " + v.dump();
    return v.type_name();
}

void Expected(FieldReader& reader, const FieldSite& site, std::string_view what, const json& got) {
    reader.Error(site, "expected " + std::string(what) + ", got " + Got(got));
}

// Writes `out` only on success, so a refused number leaves the field with the value it had.
bool ReadFloatValue(const json& v, FieldReader& reader, const FieldSite& site, float& out) {
    if (!v.is_number()) {
        Expected(reader, site, "a number", v);
        return false;
    }
    // Beyond the float range a number would become infinity and the battle run on with it.
    const double d = v.get<double>();
    // Compared as a double, before narrowing: 1e39 is a valid double but above the float limit of
    // about 3.4e38.
    if (std::abs(d) > double(std::numeric_limits<float>::max())) {
        reader.Error(site, "number " + v.dump() + " is beyond the range of a float");
        return false;
    }
    out = float(d);
    return true;
}

// On failure `out` may be partly filled, so callers read into a local array and touch the field
// only when this returns true.
template <int N>
bool ReadFloats(const json& v, FieldReader& reader, const FieldSite& site, std::string_view shape, float* out) {
    if (!v.is_array() || v.size() != size_t(N)) {
        Expected(reader, site, shape, v);
        return false;
    }
    bool ok = true;
    // The read stands left of `&&` so that it runs even after a failure: ["a", 1, "b"] reports
    // both [0] and [2].
    for (int i = 0; i < N; ++i) ok = ReadFloatValue(v[size_t(i)], reader, site.Element(size_t(i)), out[i]) && ok;
    return ok;
}

// A reference object: exactly the allowed keys, each a string. Returns false after an error.
bool ReadReferenceObject(const json& v, std::initializer_list<std::string_view> allowed, std::string_view shape,
                         FieldReader& reader, const FieldSite& site, std::unordered_map<std::string, std::string>& out) {
    // An empty object passes this function without an error; checking that the needed keys are
    // present is left to the callers.
    if (!v.is_object()) {
        Expected(reader, site, shape, v);
        return false;
    }
    // Bad keys do not end the loop, so one pass reports all of them.
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        if (!known) {
            reader.Error(site, "unexpected key '" + JsonReader::Shown(it.key()) + "' in " + std::string(shape));
            ok = false;
        } else if (!it.value().is_string() || it.value().get_ref<const std::string&>().empty()) {
            reader.Error(site, "'" + it.key() + "' must be a non-empty string, got " + Got(it.value()));
            ok = false;
        } else {
            out[it.key()] = it.value().get<std::string>();
        }
    }
    return ok;
}

// Object or template target of a reference request; exactly one of them.
bool TakeTarget(std::unordered_map<std::string, std::string>& keys, std::string_view shape, FieldReader& reader,
                const FieldSite& site, ReferenceRequest& request) {
    bool hasObject = keys.count("object"), hasTemplate = keys.count("template");
    // Equal flags mean both keys or neither, so {} and an object naming both targets are refused
    // alike.
    if (hasObject == hasTemplate) {
        reader.Error(site, "expected " + std::string(shape) + " naming either an object or a template");
        return false;
    }
    if (hasObject) request.object = keys["object"];
    else request.templatePath = keys["template"];
    return true;
}

// Accepts "icons/a.png"; refuses "/a", "a//b", "a/", "./a" and "a/../b". Backslashes are refused
// outright because only '/' splits segments here, and "..\a" would otherwise pass as one ordinary
// name.
bool IsContentRelative(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // `<=` rather than `<` catches a trailing slash: for "a/" the second round has start 2, equal
    // to the size, and finds an empty segment.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view seg = std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

template <class Ref>
class AssetCodec final : public TypedCodec<Ref> {
public:
    // The pointers are kept, not the text, so both strings must outlive the codec; string literals
    // do.
    AssetCodec(const char* key, const char* what) : key_(key), what_(what) {}
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        Ref& ref = *static_cast<Ref*>(field);
        // Cleared first, so null and every refused value leave an empty reference instead of an
        // earlier path.
        ref = {};
        if (v.is_null()) return;
        std::string shape = "{\"" + std::string(key_) + "\": path}";
        std::unordered_map<std::string, std::string> keys;
        if (!ReadReferenceObject(v, {key_}, shape, reader, site, keys)) return;
        // Reached by {}, which has no bad key but no path either.
        if (!keys.count(key_)) {
            Expected(reader, site, shape, v);
            return;
        }
        const std::string& path = keys[key_];
        if (!IsContentRelative(path)) {
            reader.Error(site, std::string(what_) + " path '" + JsonReader::Shown(path) +
                                   "' must be relative to content/ without '..'");
            return;
        }
        if (!reader.AssetExists(path)) {
            reader.Error(site, std::string(what_) + " file '" + JsonReader::Shown(path) + "' does not exist");
            return;
        }
        ref.path = path;
    }
    void VisitReferences(void* field, ReferenceVisitor& visitor) const override {
        // Every type other than SpriteRef takes the clip branch, so a third asset type needs a
        // branch of its own.
        if constexpr (std::is_same_v<Ref, SpriteRef>) visitor.VisitSprite(*static_cast<Ref*>(field));
        else visitor.VisitClip(*static_cast<Ref*>(field));
    }

private:
    const char* key_;
    const char* what_;
};

class Int32Codec final : public TypedCodec<int32_t> {
public:
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        if (v.is_number_integer() || v.is_number_unsigned()) {
            // Unsigned values are compared as uint64_t because 18446744073709551615 read as
            // int64_t would become -1 and pass. Both limits are themselves valid: -2147483648 and
            // 2147483647 are stored, 2147483648 is an error.
            if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())
                                       : (v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                          v.get<int64_t>() > std::numeric_limits<int32_t>::max())) {
                reader.Error(site, "integer " + v.dump() + " is out of the 32-bit range");
                return;
            }
            *static_cast<int32_t*>(field) = int32_t(v.get<int64_t>());
            return;
        }
        // 100.0 is an integer that happens to be written with a point.
        if (v.is_number_float()) {
            double d = v.get<double>();
            // The fraction and range tests come before the cast, which is undefined for a double
            // that does not fit. 100.5 fails the first test and 3000000000.0 the second; both end
            // in the "expected an integer" error.
            if (std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() &&
                d <= std::numeric_limits<int32_t>::max()) {
                *static_cast<int32_t*>(field) = int32_t(d);
                return;
            }
        }
        Expected(reader, site, "an integer", v);
    }
};

class FloatCodec final : public TypedCodec<float> {
public:
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        ReadFloatValue(v, reader, site, *static_cast<float*>(field));
    }
};

class BoolCodec final : public TypedCodec<bool> {
public:
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        // No conversion is attempted: 0, 1 and "true" are errors.
        if (v.is_boolean()) *static_cast<bool*>(field) = v.get<bool>();
        else Expected(reader, site, "true or false", v);
    }
};

class StringCodec final : public TypedCodec<std::string> {
public:
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        if (v.is_string()) *static_cast<std::string*>(field) = v.get<std::string>();
        else Expected(reader, site, "a string", v);
    }
};

class Float2Codec final : public TypedCodec<float2> {
public:
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        float f[2];
        if (ReadFloats<2>(v, reader, site, "[x, y]", f)) *static_cast<float2*>(field) = float2(f[0], f[1]);
    }
};

class Float3Codec final : public TypedCodec<float3> {
public:
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        float f[3];
        if (ReadFloats<3>(v, reader, site, "[x, y, z]", f)) *static_cast<float3*>(field) = float3(f[0], f[1], f[2]);
    }
};

class QuaternionCodec final : public TypedCodec<quaternion> {
public:
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        float f[3];
        // A list of four quaternion components fails the size check; the file gives angles, and
        // the conversion happens once, on reading.
        if (ReadFloats<3>(v, reader, site, "Euler angles in degrees [x, y, z]", f))
            *static_cast<quaternion*>(field) = math::eulerDegrees(float3(f[0], f[1], f[2]));
    }
};

// GameObject* or const GameObject*.
template <class P>
class ObjectRefCodec final : public TypedCodec<P> {
public:
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        // The field stays null until the loader resolves the request, so a reference that is never
        // resolved does not keep an old pointer.
        P* slot = static_cast<P*>(field);
        *slot = nullptr;
        if (v.is_null()) return;
        const char* shape = "{\"object\": path} or {\"template\": name}";
        std::unordered_map<std::string, std::string> keys;
        ReferenceRequest request;
        if (!ReadReferenceObject(v, {"object", "template"}, shape, reader, site, keys) ||
            !TakeTarget(keys, shape, reader, site, request))
            return;
        // Captures the address of the field, not its value. If the field is an element of a
        // vector, that vector must not grow between this read and the call, or `slot` would
        // dangle.
        request.assign = [slot](GameObject& target, Script*) {
            *slot = &target;
            return true;
        };
        reader.Reference(site, std::move(request));
    }
    void VisitReferences(void* field, ReferenceVisitor& visitor) const override {
        P& slot = *static_cast<P*>(field);
        if (!slot) return;
        // The visitor gets a local non-const pointer, which is written back afterwards, so one
        // code path serves both GameObject* and const GameObject* fields.
        GameObject* object = const_cast<GameObject*>(slot);
        visitor.VisitObject(object);
        slot = object;
    }
};

class TemplateCodec final : public TypedCodec<TemplateRef> {
public:
    void Read(const json& v, void* field, FieldReader& reader, const FieldSite& site) const override {
        TemplateRef* slot = static_cast<TemplateRef*>(field);
        *slot = {};
        if (v.is_null()) return;
        const char* shape = "{\"template\": name}";
        std::unordered_map<std::string, std::string> keys;
        if (!ReadReferenceObject(v, {"template"}, shape, reader, site, keys)) return;
        if (!keys.count("template")) {
            Expected(reader, site, shape, v);
            return;
        }
        ReferenceRequest request;
        request.templatePath = keys["template"];
        // The callback holds its own copy of the path, since `keys` is gone and `request` moved
        // from by the time it runs. Path and root are stored together, so the field is either
        // empty or has both.
        request.assign = [slot, path = request.templatePath](GameObject& target, Script*) {
            *slot = TemplateRef{path, &target};
            return true;
        };
        reader.Reference(site, std::move(request));
    }
    void VisitReferences(void* field, ReferenceVisitor& visitor) const override {
        // Unlike object references, empty template references are passed on too, so the visitor
        // has to expect them.
        visitor.VisitTemplate(*static_cast<TemplateRef*>(field));
    }
};

}  // namespace

// From pointer "/scripts/0" with an empty field, "speed" gives "/scripts/0/speed" and "speed";
// below the field "weapon" it gives "weapon.speed". Only the pointer is escaped, as the field path
// is just shown to people.
FieldSite FieldSite::Member(std::string_view name) const {
    return {pointer + "/" + EscapePointerToken(name), field.empty() ? std::string(name) : field + "." + std::string(name)};
}

// Index 1 of "units" adds "/1" to the pointer and makes the field "units[1]"; both count from
// zero.
FieldSite FieldSite::Element(size_t index) const {
    return {pointer + "/" + std::to_string(index), field + "[" + std::to_string(index) + "]"};
}

namespace codecs {

// Each codec is created on first use and lives until the program ends, so references to it may be
// kept. Since all fields of a type share it, a codec must hold no state about the value being
// read.
const FieldCodec& Int32() { static const Int32Codec c; return c; }
const FieldCodec& Float() { static const FloatCodec c; return c; }
const FieldCodec& Bool() { static const BoolCodec c; return c; }
const FieldCodec& String() { static const StringCodec c; return c; }
const FieldCodec& Float2() { static const Float2Codec c; return c; }
const FieldCodec& Float3() { static const Float3Codec c; return c; }
const FieldCodec& Quaternion() { static const QuaternionCodec c; return c; }
const FieldCodec& ObjectRef() { static const ObjectRefCodec<GameObject*> c; return c; }
const FieldCodec& ConstObjectRef() { static const ObjectRefCodec<const GameObject*> c; return c; }
const FieldCodec& Template() { static const TemplateCodec c; return c; }
// The first string is the key in the file, the second the wording in messages.
const FieldCodec& Sprite() { static const AssetCodec<SpriteRef> c("sprite", "sprite"); return c; }
const FieldCodec& Clip() { static const AssetCodec<AudioClipRef> c("clip", "sound clip"); return c; }

// Works on int32_t so that one function serves all enum types; `out` is written only on success.
bool ReadEnum(const json& v, std::type_index type, FieldReader& reader, const FieldSite& site, int32_t& out) {
    const EnumInfo* info = reader.FindEnum(type);
    if (!info) {
        // The game forgot to register the enum: a program fault, but reported like content.
        reader.Error(site, std::string("enum type ") + type.name() + " is not registered");
        return false;
    }
    if (!v.is_string()) {
        Expected(reader, site, "a member name of " + info->name + " (" + info->MemberList() + ")", v);
        return false;
    }
    const std::string& name = v.get_ref<const std::string&>();
    const int32_t* value = info->Find(name);
    if (!value) {
        reader.Error(site, "'" + JsonReader::Shown(name) + "' is not a member of " + info->name + " (" +
                               info->MemberList() + ")");
        return false;
    }
    out = *value;
    return true;
}

// No value means an error was reported, while 0 is a valid empty list; callers must keep the two
// apart. Knowing the size up front lets a caller size its vector once, before element addresses
// are captured.
std::optional<size_t> ArraySize(const json& v, FieldReader& reader, const FieldSite& site) {
    if (!v.is_array()) {
        Expected(reader, site, "a list", v);
        return std::nullopt;
    }
    return v.size();
}

// Unchecked: `v` must be a list and `index` below the size that ArraySize returned.
const json& ArrayElement(const json& v, size_t index) { return v[index]; }

bool IsObject(const json& v, FieldReader& reader, const FieldSite& site) {
    if (v.is_object()) return true;
    Expected(reader, site, "an object", v);
    return false;
}

// Sees only `assign`, not the field, so null or a malformed value leaves the field as the caller
// set it; any clearing has to happen before the call.
void ReadScriptRef(const json& v, const std::type_info& type, FieldReader& reader, const FieldSite& site,
                   std::function<bool(GameObject&, Script*)> assign) {
    if (v.is_null()) return;
    const char* shape = "{\"object\": path} or {\"template\": name}, with an optional \"script\": type";
    std::unordered_map<std::string, std::string> keys;
    ReferenceRequest request;
    if (!ReadReferenceObject(v, {"object", "template", "script"}, shape, reader, site, keys) ||
        !TakeTarget(keys, shape, reader, site, request))
        return;
    if (keys.count("script")) request.script = keys["script"];
    // Keeping the address is fine for a typeid result, which lives until the program ends.
    request.scriptType = &type;
    request.assign = std::move(assign);
    reader.Reference(site, std::move(request));
}

}  // namespace codecs
}  // namespace eng
