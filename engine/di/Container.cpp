/*
 * Keeps the bindings in a flat list and serves requests by a linear search on type and identifier.
 * Install lets an installer add bindings; the Inject functions then look up what each injection
 * point asks for and apply the point only if all its requests were met. A failure does not stop
 * the work: it is logged, kept in errors_ and, during injection, counted in the result.
 */
#include "engine/di/Container.h"

#include "engine/core/Log.h"
#include "engine/di/Installer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptTypeInfo.h"

namespace eng {

namespace {

std::string PathOf(const GameObject& object) {
    std::string path = object.name;
    for (const GameObject* p = object.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

std::string Label(const Script& script) {
    return InjectionInfo::ReadableTypeName(typeid(script)) + " on '" + PathOf(script.GetGameObject()) + "'";
}

std::string Wanted(const InjectionInfo::Request& request) {
    std::string text = "a " + request.typeName;
    if (!request.id.empty()) text += " bound as \"" + request.id + "\"";
    return text;
}

// An object's own scripts come before those of its children, which gives the hierarchy order that
// injection follows.
void CollectScripts(const GameObject& object, std::vector<Script*>& out) {
    for (const auto& s : object.Scripts()) out.push_back(s.get());
    for (const auto& c : object.Children()) CollectScripts(*c, out);
}

}  // namespace

// The list holds a raw pointer to its own container, which stays right because a container can be
// neither copied nor moved.
Container::Container() { BindInstance<Container>(this); }

bool Container::Add(std::type_index type, std::string typeName, std::string id, void* instance) {
    std::string what = typeName + (id.empty() ? std::string() : " as \"" + id + "\"");
    // installing_ is set only while Install runs, so a bind made outside it is reported without a
    // script label.
    std::string by = installing_ ? Label(*installing_) + ": " : std::string();
    if (!instance) {
        Error("Injection: " + by + "nothing to bind as " + what + " (the instance is unset)");
        return false;
    }
    // The first binding of a type and identifier wins; the same type under another identifier is a
    // separate binding.
    for (const Binding& b : bindings_) {
        if (b.type == type && b.id == id) {
            Error("Injection: " + by + what + " is bound already; the second binding is ignored");
            return false;
        }
    }
    bindings_.push_back(Binding{type, std::move(typeName), std::move(id), instance});
    return true;
}

void* Container::Find(std::type_index type, std::string_view id) const {
    for (const Binding& b : bindings_)
        if (b.type == type && b.id == id) return b.instance;
    return nullptr;
}

void Container::Install(Installer& installer) {
    // GetContainer dereferences this pointer, so it has to be set before InstallBindings runs.
    installer.container_ = this;
    installing_ = &installer;
    installer.InstallBindings();
    installing_ = nullptr;
    installer.container_ = nullptr;
}

int Container::Inject(Script& script) {
    int failures = 0;
    const auto& points = script.Type().Injection().Points();
    std::vector<void*> objects;
    // Fields first, so that an initializer finds them filled.
    for (auto kind : {InjectionInfo::Point::Kind::Field, InjectionInfo::Point::Kind::Method}) {
        for (const InjectionInfo::Point& point : points) {
            if (point.kind != kind) continue;
            objects.clear();
            const InjectionInfo::Request* missing = nullptr;
            for (const InjectionInfo::Request& request : point.requests) {
                void* object = Find(request.type, request.id);
                if (!object && !missing) missing = &request;
                // A null is pushed as well, so that each position in objects matches its request.
                objects.push_back(object);
            }
            if (missing) {
                // Points are counted, not requests: a point with two unbound requests adds 1 and
                // one error line, which names the first of them.
                ++failures;
                const bool field = kind == InjectionInfo::Point::Kind::Field;
                Error("Injection: " + Label(script) + ": " + (field ? "field '" : "initializer '") + point.name +
                      "' needs " + Wanted(*missing) + ", and none is bound; " +
                      (field ? "it stays unset" : "it is not called"));
                continue;
            }
            point.apply(script, objects.data());
        }
    }
    return failures;
}

int Container::InjectGameObject(GameObject& object) {
    // The scripts are gathered before any is injected, so an initializer that adds children does
    // not disturb the walk; scripts it adds are not part of this pass.
    std::vector<Script*> scripts;
    CollectScripts(object, scripts);
    int failures = 0;
    for (Script* s : scripts) failures += Inject(*s);
    return failures;
}

int Container::InjectScene(Scene& scene) {
    std::vector<Script*> scripts;
    for (const auto& r : scene.Roots()) CollectScripts(*r, scripts);
    int failures = 0;
    for (Script* s : scripts) failures += Inject(*s);
    return failures;
}

void Container::Error(std::string line) {
    Log::Error(line);
    errors_.push_back(std::move(line));
}

}  // namespace eng
