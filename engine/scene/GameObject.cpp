/*
 * Implements the object tree's active state, script attachment and path lookup. Changes are stored
 * in the object first and then passed to the SceneRuntime, if the scene has a live one.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"

namespace eng {

GameObject::GameObject(Scene& scene, std::string name) : name(std::move(name)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() {
    // Scripts go before children, mirroring creation (an object exists before its children).
    scripts_.clear();
    children_.clear();
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    // Setting the same value again does not notify the runtime.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (SceneRuntime* runtime = scene_->LiveRuntime()) runtime->HierarchyChanged(*this);
}

Script& GameObject::AddScript(std::unique_ptr<Script> script, const ScriptTypeInfo& type) {
    // Owner, type and list entry are set before ScriptAdded, so callbacks run on a fully attached
    // script.
    script->gameObject_ = this;
    script->type_ = &type;
    scripts_.push_back(std::move(script));
    Script& added = *scripts_.back();
    if (SceneRuntime* runtime = scene_->LiveRuntime()) runtime->ScriptAdded(added);
    return added;
}

// "Turret/Barrel" first finds the child Turret, then Barrel under it. Of several children with one
// name only the first is searched, with no backtracking. An empty path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& c : current->children_)
            if (c->name == segment) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

}  // namespace eng
