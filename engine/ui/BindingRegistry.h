#pragma once
// The public operations of scripts that scenes may bind to controls (a button's onClick), by
// name. A script type lists its own in a static Bindings:
//   static void Bindings(eng::BindingType<CountryChangerUI>& t) {
//       t.Method<bool>("SelectCountry", &CountryChangerUI::SelectCountry);  // picks the overload
//   }
// and is registered once with BindingRegistry::Default().Register<CountryChangerUI>(); a type
// that declares none can be given some from outside with For<T>().Method(...). An operation takes
// no argument or one bool, int32_t, float, std::string or script pointer (null when the call's
// script is of another type); a name is one operation per type.
// Bindings of a base type serve derived scripts (virtual operations dispatch as usual).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/ScriptType.h"
#include "engine/ui/PersistentCall.h"

namespace eng {

enum class BindingArgument { None, Bool, Int, Float, String, Object };

class BindingRegistry;

template <class T>
class BindingType {
public:
    explicit BindingType(BindingRegistry& registry) : registry_(registry) {}

    template <class... A, class C>
    void Method(std::string name, void (C::*method)(A...));

private:
    BindingRegistry& registry_;
};

class BindingRegistry {
public:
    struct Binding {
        const ScriptTypeInfo* type = nullptr;
        std::string name;
        BindingArgument argument = BindingArgument::None;
        std::function<void(Script&, const PersistentCall&)> invoke;
    };

    static BindingRegistry& Default();

    template <class T>
    void Register() {
        BindingType<T> t(*this);
        T::Bindings(t);
    }
    template <class T>
    BindingType<T> For() {
        return BindingType<T>(*this);
    }

    // Registering a name again for the same type replaces it, so registration may run twice.
    void Add(Binding binding);

    // The operation `name` for `target`: one of its own type first, else one of a base type.
    const Binding* Find(const Script& target, std::string_view name) const;
    // What is wrong with a call; empty when it can be made.
    std::string Problem(const PersistentCall& call) const;
    // Makes the call; false when it cannot be made (nothing is called, nothing is logged).
    bool Invoke(const PersistentCall& call) const;
    // The names bindable on `target`, for error lines.
    std::vector<std::string> NamesFor(const Script& target) const;

private:
    std::vector<Binding> bindings_;
};

namespace binding_detail {
template <class A>
constexpr BindingArgument KindOf() {
    using V = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<V, bool>) return BindingArgument::Bool;
    else if constexpr (std::is_same_v<V, int32_t>) return BindingArgument::Int;
    else if constexpr (std::is_same_v<V, float>) return BindingArgument::Float;
    else if constexpr (std::is_same_v<V, std::string>) return BindingArgument::String;
    else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<Script, std::remove_pointer_t<V>>)
        return BindingArgument::Object;
    else static_assert(!sizeof(V), "a bindable operation takes bool, int32_t, float, std::string or a script");
}
template <class A>
decltype(auto) ArgumentOf(const PersistentCall& call) {
    using V = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<V, bool>) return call.boolArgument;
    else if constexpr (std::is_same_v<V, int32_t>) return call.intArgument;
    else if constexpr (std::is_same_v<V, float>) return call.floatArgument;
    else if constexpr (std::is_pointer_v<V>) return dynamic_cast<V>(call.objectArgument);
    else return (call.stringArgument);
}
}  // namespace binding_detail

template <class T>
template <class... A, class C>
void BindingType<T>::Method(std::string name, void (C::*method)(A...)) {
    static_assert(std::is_base_of_v<C, T>);
    static_assert(sizeof...(A) <= 1, "a bindable operation takes at most one argument");
    BindingRegistry::Binding b;
    b.type = &ScriptType<T>::Get();
    b.name = std::move(name);
    if constexpr (sizeof...(A) == 0) {
        b.argument = BindingArgument::None;
        b.invoke = [method](Script& s, const PersistentCall&) { (static_cast<C&>(static_cast<T&>(s)).*method)(); };
    } else {
        b.argument = (binding_detail::KindOf<A>(), ...);
        b.invoke = [method](Script& s, const PersistentCall& call) {
            (static_cast<C&>(static_cast<T&>(s)).*method)(binding_detail::ArgumentOf<A>(call)...);
        };
    }
    registry_.Add(std::move(b));
}

}  // namespace eng
