#pragma once
// The builder a script type's Inject receives. Each type declares what the dependency-injection
// container hands it, once, beside its editor-set fields:
//   static void Inject(eng::InjectionType<UnitsSpawner>& t) {
//       t.Field("levelRules", &UnitsSpawner::levelRules);
//       t.Field("audioPlayer", &UnitsSpawner::audioPlayer, "buttonSoundPlayer");  // by identifier
//       t.Method("Initialize", &UnitsSpawner::Initialize);  // injected initializer
//   }
// Fields are pointers to the bound type. An initializer's parameters are pointers or references
// to bound types; it runs right after the script's fields are filled, only when every parameter
// resolves. A derived type with injection points of its own calls Base for its base's.
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/scene/InjectionInfo.h"

namespace eng {

class Script;
template <class T>
class ScriptType;

template <class T>
class InjectionType {
public:
    // Takes over a base script type's injection points, in front of those declared after it.
    template <class B>
    void Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        info_.Append(ScriptType<B>::Get().Injection());
    }

    template <class C, class U>
    void Field(std::string name, U* C::*member, std::string id = {}) {
        static_assert(std::is_base_of_v<C, T>);
        InjectionInfo::Point point;
        point.kind = InjectionInfo::Point::Kind::Field;
        point.name = std::move(name);
        point.requests.push_back(RequestFor<U>(std::move(id)));
        point.apply = [member](Script& target, void* const* objects) {
            static_cast<C&>(static_cast<T&>(target)).*member = static_cast<U*>(objects[0]);
        };
        info_.Add(std::move(point));
    }

    template <class C, class... Args>
    void Method(std::string name, void (C::*method)(Args...)) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(((std::is_pointer_v<Args> || std::is_lvalue_reference_v<Args>) && ...),
                      "injected initializer parameters are pointers or references to bound types");
        InjectionInfo::Point point;
        point.kind = InjectionInfo::Point::Kind::Method;
        point.name = std::move(name);
        (point.requests.push_back(RequestFor<Pointee<Args>>({})), ...);
        point.apply = [method](Script& target, void* const* objects) {
            Call(static_cast<C&>(static_cast<T&>(target)), method, objects, std::index_sequence_for<Args...>{});
        };
        info_.Add(std::move(point));
    }

    InjectionInfo Take() { return std::move(info_); }

private:
    template <class A>
    using Pointee = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<A>>>;

    template <class U>
    static InjectionInfo::Request RequestFor(std::string id) {
        using Bare = std::remove_cv_t<U>;
        return InjectionInfo::Request{typeid(Bare), InjectionInfo::ReadableTypeName(typeid(Bare)), std::move(id)};
    }

    template <class A>
    static A Arg(void* object) {
        if constexpr (std::is_pointer_v<A>)
            return static_cast<A>(object);
        else
            return *static_cast<std::remove_reference_t<A>*>(object);
    }

    template <class C, class... Args, std::size_t... I>
    static void Call(C& self, void (C::*method)(Args...), void* const* objects, std::index_sequence<I...>) {
        (self.*method)(Arg<Args>(objects[I])...);
    }

    InjectionInfo info_;
};

}  // namespace eng

#include "engine/scene/ScriptType.h"
