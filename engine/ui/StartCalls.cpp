/*
 * Checks a list of scene calls when the script awakes and makes them once, in list order, at its
 * first update. Both steps use the default binding registry.
 */
#include "engine/ui/StartCalls.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BindingRegistry.h"
#include "engine/ui/UiObjectPath.h"

namespace eng {

void StartCalls::Awake() {
    const BindingRegistry& registry = BindingRegistry::Default();
    for (size_t i = 0; i < onStart.size(); ++i) {
        const std::string problem = registry.Problem(onStart[i]);
        if (!problem.empty())
            Log::Error("scene '" + GetGameObject().GetScene().Name() + "' object '" + UiObjectPath(GetGameObject()) +
                       "' StartCalls onStart[" + std::to_string(i) + "]: " + problem);
    }
}

void StartCalls::Update() {
    if (made_) return;
    // Set before the calls are made, so an update reached from within one of them does not make
    // them again.
    made_ = true;
    const BindingRegistry& registry = BindingRegistry::Default();
    for (const PersistentCall& call : onStart) registry.Invoke(call);
}

}  // namespace eng
