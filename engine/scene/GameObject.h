#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Script.h"
#include "engine/scene/ScriptType.h"
#include "engine/scene/Transform.h"

namespace eng {

class Scene;

// A scene object: a name, an active flag, a transform with ordered children, and the scripts
// attached to it (owned). Created by a Scene; it owns its children.
class GameObject {
public:
    std::string name;

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Scene& GetScene() const { return *scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    GameObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }

    bool ActiveSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool ActiveInHierarchy() const;
    // In a running scene, the enable and disable callbacks of the subtree follow at once.
    void SetActive(bool active);

    template <class T, class... Args>
    T& AddScript(Args&&... args) {
        auto script = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *script;
        AddScript(std::move(script), ScriptType<T>::Get());
        return ref;
    }
    // Attaches a script made from `type` (the loader and Instantiate). In a running scene, the
    // script's creation and enable callbacks run before this returns.
    Script& AddScript(std::unique_ptr<Script> script, const ScriptTypeInfo& type);
    const std::vector<std::unique_ptr<Script>>& Scripts() const { return scripts_; }

    // Scripts are matched with dynamic_cast, so a base type finds derived scripts.
    template <class T>
    T* GetScript() const {
        for (const auto& s : scripts_)
            if (T* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetScripts() const {
        std::vector<T*> out;
        for (const auto& s : scripts_)
            if (T* t = dynamic_cast<T*>(s.get())) out.push_back(t);
        return out;
    }
    // This object's and every descendant's scripts of type T, depth-first pre-order (an object
    // before its children, children in order). Without includeInactive, objects not active in
    // the hierarchy (and so their subtrees) are skipped; disabled scripts are always included.
    template <class T>
    std::vector<T*> GetScriptsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        if (includeInactive || ActiveInHierarchy()) CollectInChildren(out, includeInactive);
        return out;
    }

    // A descendant by a relative path of child names ("Turret/Barrel"); inactive ones included.
    GameObject* FindChild(std::string_view path) const;

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene& scene, std::string name);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (const auto& s : scripts_)
            if (T* t = dynamic_cast<T*>(s.get())) out.push_back(t);
        for (const auto& c : children_)
            if (includeInactive || c->activeSelf_) c->CollectInChildren(out, includeInactive);
    }

    Scene* scene_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Script>> scripts_;
    Transform transform_;
    bool activeSelf_ = true;
};

}  // namespace eng
