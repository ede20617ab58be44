#pragma once
#include <cassert>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/scene/FieldCodecs.h"
#include "engine/scene/InjectionType.h"
#include "engine/scene/Script.h"
#include "engine/scene/ScriptTypeInfo.h"
#include "engine/scene/StructType.h"

namespace eng {

namespace detail {
template <class F>
struct InjectDeclaringType;
template <class B>
struct InjectDeclaringType<void (*)(InjectionType<B>&)> {
    using type = B;
};
}  // namespace detail

// The builder a script type's Describe receives. Each type declares its editor-set fields once:
//   static void Describe(eng::ScriptType<InfantryUnitAuthoring>& t) {
//       t.Base<BaseUnit>();
//       t.Field("weaponName", &InfantryUnitAuthoring::weaponName);
//   }
// A type without Describe has no fields. A derived type that has fields of its own, or a base
// with fields, must declare its own Describe and call Base.
template <class T>
class ScriptType : public ScriptTypeInfo {
    static_assert(std::is_base_of_v<Script, T>);

public:
    static const ScriptType& Get() {
        static const ScriptType instance = Make();
        return instance;
    }

    // Takes over the fields of a base script type, in front of the ones declared after it.
    template <class B>
    void Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        AddFields(ScriptType<B>::Get());
    }

    template <class C, class V>
    void Field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        // The loader reads these two members itself.
        assert(name != "type" && name != "enabled");
        AddField(std::move(name), CodecFor<V>(), [member](void* record) -> void* {
            return &(static_cast<C*>(static_cast<T*>(static_cast<Script*>(record)))->*member);
        });
    }
    // A number field that takes only the numbers in `range`: t.Field("price", &BaseUnit::price, FieldRange::AtLeast(0)).
    template <class C, class V>
    void Field(std::string name, V C::*member, FieldRange range) {
        static_assert(std::is_arithmetic_v<V> && !std::is_same_v<V, bool>, "a range belongs to a number field");
        Field(std::move(name), member);
        fields_.back().range = range;
    }

private:
    ScriptType() : ScriptTypeInfo(typeid(T)) {}

    static ScriptType Make() {
        ScriptType t;
        if constexpr (requires { T::Describe(t); }) {
            T::Describe(t);
        } else {
            static_assert(!requires { &T::Describe; },
                          "this type inherits Describe; declare Describe(ScriptType<ThisType>&) calling Base");
        }
        if constexpr (requires(InjectionType<T>& injection) { T::Inject(injection); }) {
            InjectionType<T> injection;
            T::Inject(injection);
            t.injection_ = injection.Take();
        } else if constexpr (requires { &T::Inject; }) {
            // Inherited unchanged from the base that declares it.
            using Declaring = typename detail::InjectDeclaringType<decltype(&T::Inject)>::type;
            t.injection_ = ScriptType<Declaring>::Get().Injection();
        }
        t.isInstance_ = [](const Script& s) { return dynamic_cast<const T*>(&s) != nullptr; };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            t.create_ = []() -> std::unique_ptr<Script> { return std::make_unique<T>(); };
        if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>)
            t.clone_ = [](const Script& s) -> std::unique_ptr<Script> {
                return std::make_unique<T>(static_cast<const T&>(s));
            };
        return t;
    }
};

}  // namespace eng
