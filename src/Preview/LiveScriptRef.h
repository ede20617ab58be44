#pragma once
#include <memory>

#include "Preview/ObjectLifetime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneRuntime.h"

// A script reference that counts as none once its object is destroyed: from the moment it is
// marked for destruction (it still exists until the end of the frame) and after it is freed.
// Objects of a running scene are watched; content objects (templates) outlive every scene and
// are held as they are.
template <class T>
class LiveScriptRef {
public:
    LiveScriptRef() = default;
    LiveScriptRef(T* script) { Reset(script); }  // NOLINT: stands in for a plain pointer

    void Reset(T* script) {
        script_ = script;
        alive_.reset();
        if (script && script->GetGameObject().GetScene().Runtime())
            alive_ = ObjectLifetime::Watch(script->GetGameObject());
    }

    // Null when unset or destroyed.
    T* Get() const {
        if (!script_ || (alive_ && !*alive_)) return nullptr;
        const eng::SceneRuntime* runtime = script_->GetGameObject().GetScene().Runtime();
        if (runtime && runtime->IsMarkedForDestroy(script_->GetGameObject())) return nullptr;
        return script_;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T* script_ = nullptr;
    std::shared_ptr<const bool> alive_;
};
