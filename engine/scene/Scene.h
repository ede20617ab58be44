#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/GameObject.h"

namespace eng {

class SceneRuntime;

// A set of object trees: owns its root objects in order.
class Scene {
public:
    explicit Scene(std::string name = {});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    // The runtime running this scene; null for a scene that only holds content.
    SceneRuntime* Runtime() const { return runtime_; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }

    // A new empty object, last child of `parent` (which must be in this scene) or last root.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);

    // Copies `original` and its subtree (from any scene, templates included) into this scene:
    // names, active flags, local placement, scripts (through their type's clone; a type that can
    // be neither copied nor default-constructed is left out). Registered reference fields of the
    // copies that point into the original subtree are pointed at the copies; others stay, and so
    // do members that are not registered fields. The copy goes under `parent` keeping its local
    // placement, or to the roots. In a running scene the copies' creation and enable callbacks
    // run before this returns, once the whole copy is in place.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // As above, then placed at a world position and rotation.
    GameObject& Instantiate(const GameObject& original, const float3& position, const quaternion& rotation,
                            GameObject* parent = nullptr);

    // Moves a root object with its whole tree to the end of `target`'s roots.
    void MoveRoot(GameObject& root, Scene& target);

    // Removes the object and its subtree at once, without callbacks. Pointers to them dangle:
    // for content that failed to load; play-time destruction waits for the end of the frame.
    void DestroyImmediate(GameObject& object);

    // "Name": the first object of that name, depth-first over the roots. "A/B/C": a root named A,
    // its child B, B's child C. Only objects active in the hierarchy are found.
    GameObject* Find(std::string_view nameOrPath) const;

    // The first script of type T, depth-first over the roots; inactive objects only if asked.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& r : roots_) {
            std::vector<T*> found = r->GetScriptsInChildren<T>(includeInactive);
            if (!found.empty()) return found.front();
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& r : roots_) {
            std::vector<T*> found = r->GetScriptsInChildren<T>(includeInactive);
            out.insert(out.end(), found.begin(), found.end());
        }
        return out;
    }

private:
    friend class Transform;
    friend class GameObject;
    friend class Script;
    friend class SceneRuntime;
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object);
    GameObject& CopyIn(const GameObject& original, GameObject* parent);
    // The runtime to tell about changes; none while a copy is still being put together.
    SceneRuntime* LiveRuntime() const { return building_ ? nullptr : runtime_; }

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    SceneRuntime* runtime_ = nullptr;
    int building_ = 0;
};

}  // namespace eng
