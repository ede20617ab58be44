#include "engine/ui/Button.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BindingRegistry.h"
#include "engine/ui/UiObjectPath.h"

namespace eng {

void Button::Awake() {
    Selectable::Awake();
    const BindingRegistry& registry = BindingRegistry::Default();
    for (size_t i = 0; i < onClick.size(); ++i) {
        const std::string problem = registry.Problem(onClick[i]);
        if (!problem.empty())
            Log::Error("scene '" + GetGameObject().GetScene().Name() + "' object '" + UiObjectPath(GetGameObject()) +
                       "' Button onClick[" + std::to_string(i) + "]: " + problem);
    }
}

void Button::Press() {
    const BindingRegistry& registry = BindingRegistry::Default();
    // A copy: a call may change the list (a rebuilt panel), the calls asked for are made.
    const std::vector<PersistentCall> calls = onClick;
    for (const PersistentCall& call : calls) registry.Invoke(call);
    clicked.Invoke();
}

}  // namespace eng
