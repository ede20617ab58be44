/*
 * Picks, at compile time, the codec that loads a C++ member of a given type from JSON and visits
 * the references it holds. CodecFor maps a type to a shared codec object, and container codecs
 * lead on to the codecs of what they contain: a vector codec keeps its element's codec, and a
 * struct codec hands over to StructType. Fields travel as void*, so a codec must be given the
 * address of a member of exactly the type it was chosen for. The FieldReader and FieldSite are
 * passed down through each level of nesting.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"
#include "engine/scene/AudioClipRef.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/ReferenceVisitor.h"
#include "engine/scene/Script.h"
#include "engine/scene/SpriteRef.h"
#include "engine/scene/TemplateRef.h"

namespace eng {

// Declared only. Code that instantiates the StructCodec methods must also see the full definition,
// because they call Get() on it.
template <class S>
class StructType;

// Codecs of the field kinds content files can set. CodecFor<V>() picks the one for a member type.
namespace codecs {

const FieldCodec& Int32();
const FieldCodec& Float();
const FieldCodec& Bool();
const FieldCodec& String();
const FieldCodec& Float2();
const FieldCodec& Float3();
const FieldCodec& Quaternion();  // JSON: Euler degrees [x, y, z]
const FieldCodec& ObjectRef();   // GameObject*
const FieldCodec& ConstObjectRef();  // const GameObject*
const FieldCodec& Template();    // TemplateRef
const FieldCodec& Sprite();      // SpriteRef
const FieldCodec& Clip();        // AudioClipRef

// Non-template halves of the template codecs below, so that json.hpp stays out of headers.
bool ReadEnum(const nlohmann::json& value, std::type_index type, FieldReader& reader, const FieldSite& site,
              int32_t& out);
// An empty result makes VectorCodec leave the vector as it was; a size of 0 empties it.
std::optional<size_t> ArraySize(const nlohmann::json& value, FieldReader& reader, const FieldSite& site);
const nlohmann::json& ArrayElement(const nlohmann::json& value, size_t index);
bool IsObject(const nlohmann::json& value, FieldReader& reader, const FieldSite& site);
// A script reference: {"object": path} or {"template": name}, optionally with "script": type name.
void ReadScriptRef(const nlohmann::json& value, const std::type_info& type, FieldReader& reader,
                   const FieldSite& site, std::function<bool(GameObject&, Script*)> assign);

template <class E>
class EnumCodec final : public TypedCodec<E> {
public:
    // The value passes through an int32_t, which lets ReadEnum stay a plain function. When
    // ReadEnum returns false the member keeps the value it had.
    void Read(const nlohmann::json& value, void* field, FieldReader& reader, const FieldSite& site) const override {
        int32_t v = 0;
        if (ReadEnum(value, std::type_index(typeid(E)), reader, site, v)) *static_cast<E*>(field) = static_cast<E>(v);
    }
};

template <class E>
class VectorCodec final : public TypedCodec<std::vector<E>> {
public:
    // Keeps a reference, not a copy, so the element codec must outlive this one. CodecFor passes
    // in codecs that it returns by reference itself.
    explicit VectorCodec(const FieldCodec& element) : element_(element) {}
    void Read(const nlohmann::json& value, void* field, FieldReader& reader, const FieldSite& site) const override {
        auto& v = *static_cast<std::vector<E>*>(field);
        std::optional<size_t> n = ArraySize(value, reader, site);
        if (!n) return;
        // Sized once before reading: pending references point into the elements.
        v.clear();
        // After the clear, resize makes every element anew. With 3 old elements and a JSON array
        // of 2, both elements start from their default value rather than from old data, which
        // matters for element codecs that leave a field untouched on bad input.
        v.resize(*n);
        for (size_t i = 0; i < *n; ++i) element_.Read(ArrayElement(value, i), &v[i], reader, site.Element(i));
    }
    void VisitReferences(void* field, ReferenceVisitor& visitor) const override {
        for (E& e : *static_cast<std::vector<E>*>(field)) element_.VisitReferences(&e, visitor);
    }

private:
    const FieldCodec& element_;
};

// T* for a script type T (T may be const).
template <class T>
class ScriptRefCodec final : public TypedCodec<T*> {
public:
    // The callback holds the address of the field, not of a local, so the field has to stay in
    // place for as long as the callback may still run. The slot is null until a script of type T
    // is assigned.
    void Read(const nlohmann::json& value, void* field, FieldReader& reader, const FieldSite& site) const override {
        T** slot = static_cast<T**>(field);
        *slot = nullptr;
        ReadScriptRef(value, typeid(std::remove_const_t<T>), reader, site, [slot](GameObject&, Script* s) {
            T* t = dynamic_cast<T*>(s);
            // A script of another type leaves the slot null, and the false result reports the
            // mismatch to the caller.
            if (t) *slot = t;
            return t != nullptr;
        });
    }
    void VisitReferences(void* field, ReferenceVisitor& visitor) const override {
        T*& slot = *static_cast<T**>(field);
        if (!slot) return;
        // The visitor works on a plain Script*, while T may be const. The cast to const Script* is
        // valid for both cases, and const_cast then drops the const; the slot gets its own type
        // back below.
        Script* s = const_cast<Script*>(static_cast<const Script*>(slot));
        visitor.VisitScript(s);
        // Reads back whatever the visitor left in s. A null, or a script that is not a T, ends up
        // as a null slot.
        slot = s ? dynamic_cast<T*>(s) : nullptr;
    }
};

template <class S>
class StructCodec final : public TypedCodec<S> {
public:
    // The description is looked up on each call and not when the codec is built, so CodecFor<S>()
    // can be called while S is still being described.
    void Read(const nlohmann::json& value, void* field, FieldReader& reader, const FieldSite& site) const override {
        if (IsObject(value, reader, site)) StructType<S>::Get().ReadFields(value, field, reader, site);
    }
    void VisitReferences(void* field, ReferenceVisitor& visitor) const override {
        StructType<S>::Get().VisitReferences(field, visitor);
    }
};

template <class V>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

// The lambda keeps is_base_of away from non-pointer types. A class pointed to must be fully
// defined here, since is_base_of needs its bases. Script* itself and pointers to const scripts
// also count.
template <class V>
constexpr bool IsScriptPointer = [] {
    if constexpr (std::is_pointer_v<V>)
        return std::is_base_of_v<Script, std::remove_cv_t<std::remove_pointer_t<V>>>;
    else
        return false;
}();

template <class V>
concept DescribedStruct = std::is_class_v<V> && requires(StructType<V>& t) { V::Describe(t); };

// Depends on V so that the static_assert in CodecFor fires only when that branch is instantiated.
template <class V>
constexpr bool Unsupported = false;

}  // namespace codecs

// Tests run from exact types to general ones, so a listed class such as float2 gets its own codec
// even if it could also be described as a struct. For std::vector<GameObject*> the vector branch
// takes E = GameObject*, the inner call returns ObjectRef(), and the static VectorCodec keeps that
// reference. A double matches no branch and stops the build.
template <class V>
const FieldCodec& CodecFor() {
    using namespace codecs;
    if constexpr (std::is_same_v<V, int32_t>) return Int32();
    else if constexpr (std::is_same_v<V, float>) return Float();
    else if constexpr (std::is_same_v<V, bool>) return Bool();
    else if constexpr (std::is_same_v<V, std::string>) return String();
    else if constexpr (std::is_same_v<V, float2>) return Float2();
    else if constexpr (std::is_same_v<V, float3>) return Float3();
    else if constexpr (std::is_same_v<V, quaternion>) return Quaternion();
    else if constexpr (std::is_same_v<V, GameObject*>) return ObjectRef();
    else if constexpr (std::is_same_v<V, const GameObject*>) return ConstObjectRef();
    else if constexpr (std::is_same_v<V, TemplateRef>) return Template();
    else if constexpr (std::is_same_v<V, SpriteRef>) return Sprite();
    else if constexpr (std::is_same_v<V, AudioClipRef>) return Clip();
    else if constexpr (std::is_enum_v<V>) {
        static const EnumCodec<V> codec;
        return codec;
    } else if constexpr (IsVector<V>::value) {
        using E = typename V::value_type;
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> has no addressable elements");
        static const VectorCodec<E> codec(CodecFor<E>());
        return codec;
    } else if constexpr (IsScriptPointer<V>) {
        // Only the pointer is removed: const T* gives ScriptRefCodec<const T>, whose slot type is
        // again const T*.
        static const ScriptRefCodec<std::remove_pointer_t<V>> codec;
        return codec;
    } else if constexpr (DescribedStruct<V>) {
        static const StructCodec<V> codec;
        return codec;
    } else {
        static_assert(Unsupported<V>, "this member type cannot be an editor-set field");
    }
}

}  // namespace eng
