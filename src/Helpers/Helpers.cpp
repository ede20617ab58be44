/*
 * Passes the pointer question to the UI system and clears a transform's children through its
 * scene's runtime.
 */
#include "Helpers/Helpers.h"

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiSystem.h"

bool Helpers::IsOverUI() { return eng::UiSystem::IsPointerOverAnyUI(); }

void Helpers::DeleteChilds(eng::Transform& transform) {
    eng::SceneRuntime* runtime = transform.GetGameObject().GetScene().Runtime();
    if (!runtime) return;
    std::vector<eng::GameObject*> children;
    // Children are gathered before any is destroyed, so the index loop does not depend on how
    // Destroy changes the list.
    for (int i = 0; i < transform.ChildCount(); ++i) children.push_back(&transform.GetChild(i).GetGameObject());
    for (eng::GameObject* child : children) runtime->Destroy(*child);
}
