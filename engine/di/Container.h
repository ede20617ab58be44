#pragma once
// The dependency-injection container of a scene: objects bound by type (and optionally by an
// identifier) as single instances, handed to the injection points that scripts declare in their
// static Inject (see engine/scene/InjectionType.h).
//
// A request is served only by a binding of exactly its type and identifier: a request without
// an identifier is not served by a binding made under one, and the other way round. The
// container binds itself as eng::Container, so a script can ask for it to inject what it makes.
//
// Problems are error lines, never crashes: a null or duplicate binding is refused at the bind;
// an injection point with nothing bound for it is left as it is (an initializer is not called)
// and named with its script and object.
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/scene/InjectionInfo.h"

namespace eng {

class GameObject;
class Installer;
class Scene;
class Script;

class Container {
public:
    Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Binds `instance`, an object that already exists, as the single instance of T.
    template <class T>
    bool BindInstance(T* instance, std::string_view id = {}) {
        return Add(typeid(T), InjectionInfo::ReadableTypeName(typeid(T)), std::string(id), static_cast<void*>(instance));
    }

    template <class T>
    T* Resolve(std::string_view id = {}) const {
        return static_cast<T*>(Find(typeid(T), id));
    }
    void* Find(std::type_index type, std::string_view id) const;

    // Runs an installer's InstallBindings against this container.
    void Install(Installer& installer);

    // Fills a script's injection points: its fields, then its injected initializers. Returns
    // how many points could not be filled.
    int Inject(Script& script);
    // The object and all its descendants, inactive ones included, in hierarchy order.
    int InjectGameObject(GameObject& object);
    int InjectScene(Scene& scene);

    // Every error line reported so far (each was also logged).
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    struct Binding {
        std::type_index type;
        std::string typeName;
        std::string id;
        void* instance;
    };

    bool Add(std::type_index type, std::string typeName, std::string id, void* instance);
    void Error(std::string line);

    std::vector<Binding> bindings_;
    std::vector<std::string> errors_;
    const Installer* installing_ = nullptr;
};

}  // namespace eng
