#pragma once
#include <memory>

#include "engine/core/Routine.h"
#include "engine/core/RoutineRunner.h"
#include "engine/math/Math.h"

namespace eng {

class GameObject;
class Transform;
class ScriptTypeInfo;
class SceneRuntime;

// Base of every script attached to a scene object. The frame driver (SceneRuntime) calls the
// callbacks at the usual points; a script type declares its editor-set fields in a static
// Describe (see ScriptType) and what it gets by injection in a static Inject (see InjectionType).
class Script {
public:
    virtual ~Script();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;
    const ScriptTypeInfo& Type() const { return *type_; }

    bool IsEnabled() const { return enabled_; }
    // In a running scene, enabling or disabling calls OnEnable / OnDisable at once.
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // The runtime of this script's scene; null while the scene is not running (content, tests).
    SceneRuntime* GetRuntime() const;

    // Routines owned by this script. They are stopped when its object stops being active in the
    // hierarchy or is destroyed (disabling the script alone does not stop them). Refused, with an
    // error line, on an inactive object or outside a running scene.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Shorthands for the runtime's operations (see SceneRuntime).
    void Destroy(GameObject& object) const;
    void DontDestroyOnLoad(GameObject& object) const;
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr) const;
    GameObject& Instantiate(const GameObject& original, const float3& position, const quaternion& rotation,
                            GameObject* parent = nullptr) const;

protected:
    Script() = default;
    // A copy belongs to no object until it is attached; only the enabled flag carries over.
    Script(const Script& other) : enabled_(other.enabled_) {}
    Script& operator=(const Script& other) {
        enabled_ = other.enabled_;
        return *this;
    }

private:
    friend class GameObject;
    friend class SceneRuntime;
    GameObject* gameObject_ = nullptr;
    const ScriptTypeInfo* type_ = nullptr;
    bool enabled_ = true;

    // Where the runtime has got to with this script.
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable delivered, OnDisable not yet
    bool started_ = false;
    bool destroyed_ = false;
    std::unique_ptr<RoutineRunner> routines_;  // made by the first StartCoroutine
};

}  // namespace eng
