#pragma once

namespace eng {

class GameObject;
class Transform;
class ScriptTypeInfo;

// Base of every script attached to a scene object. The frame driver calls the callbacks at the
// usual points; a script type declares its editor-set fields in a static Describe (see ScriptType).
class Script {
public:
    virtual ~Script() = default;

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
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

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
    GameObject* gameObject_ = nullptr;
    const ScriptTypeInfo* type_ = nullptr;
    bool enabled_ = true;
};

}  // namespace eng
