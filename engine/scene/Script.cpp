/*
 * Carries out what scripts ask of the engine: enabling, routines, and copying or destroying
 * objects. Calls reach the runtime through the scene of the object concerned and hand the work
 * over to it. Without a runtime, toggling just stores the flag and copies are made by a scene
 * directly, while routines and destruction are refused with an error line.
 */
#include "engine/scene/Script.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/InjectionInfo.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"

namespace eng {

namespace {

std::string ScriptLabel(const Script& script) {
    return InjectionInfo::ReadableTypeName(typeid(script)) + " on '" + script.GetGameObject().name + "'";
}

}  // namespace

Script::~Script() = default;

Transform& Script::GetTransform() const { return gameObject_->GetTransform(); }

void Script::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the runtime is told, so the callbacks it runs already see the new value.
    enabled_ = enabled;
    if (!gameObject_) return;
    if (SceneRuntime* runtime = gameObject_->GetScene().LiveRuntime()) runtime->EnabledChanged(*this);
}

bool Script::IsActiveAndEnabled() const { return enabled_ && gameObject_->ActiveInHierarchy(); }

SceneRuntime* Script::GetRuntime() const { return gameObject_ ? gameObject_->GetScene().Runtime() : nullptr; }

RoutineHandle Script::StartCoroutine(Routine routine) {
    SceneRuntime* runtime = GetRuntime();
    if (!runtime) {
        Log::Error("StartCoroutine: " + ScriptLabel(*this) + " is not in a running scene; the routine is not started");
        return {};
    }
    // destroyed_ is tested separately, so a destroyed script is refused even if its object still
    // counts as active.
    if (destroyed_ || !gameObject_->ActiveInHierarchy()) {
        Log::Error("StartCoroutine: " + ScriptLabel(*this) + " is inactive; the routine is not started");
        return {};
    }
    if (!routines_) routines_ = std::make_unique<RoutineRunner>(runtime->Time());
    return routines_->Start(std::move(routine));
}

void Script::StopCoroutine(RoutineHandle handle) {
    if (routines_) routines_->Stop(handle);
}

void Script::StopAllCoroutines() {
    if (routines_) routines_->StopAll();
}

void Script::Destroy(GameObject& object) const {
    // The object's own scene decides, not this script's.
    if (SceneRuntime* runtime = object.GetScene().Runtime()) {
        runtime->Destroy(object);
        return;
    }
    Log::Error("Destroy: '" + object.name + "' is not in a running scene; nothing is destroyed");
}

void Script::DontDestroyOnLoad(GameObject& object) const {
    // Outside a running scene this does nothing and logs nothing.
    if (SceneRuntime* runtime = object.GetScene().Runtime()) runtime->DontDestroyOnLoad(object);
}

GameObject& Script::Instantiate(const GameObject& original, GameObject* parent) const {
    // With a parent, the parent's scene takes the call, whichever scene this script is in. Without
    // one, the runtime puts the copy in the active scene, even for a script in the persistent
    // scene.
    if (parent) return parent->GetScene().Instantiate(original, parent);
    if (SceneRuntime* runtime = GetRuntime()) return runtime->Instantiate(original);
    return gameObject_->GetScene().Instantiate(original);
}

GameObject& Script::Instantiate(const GameObject& original, const float3& position, const quaternion& rotation,
                                GameObject* parent) const {
    if (parent) return parent->GetScene().Instantiate(original, position, rotation, parent);
    if (SceneRuntime* runtime = GetRuntime()) return runtime->Instantiate(original, position, rotation);
    return gameObject_->GetScene().Instantiate(original, position, rotation);
}

}  // namespace eng
