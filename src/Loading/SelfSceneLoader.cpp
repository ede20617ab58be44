/*
 * Hands over the active scene's own name, then requests the loading scene; without a runtime
 * nothing changes.
 */
#include "SelfSceneLoader.h"

#include "SceneLoader.h"
#include "engine/scene/SceneRuntime.h"

void SelfSceneLoader::Restart() {
    eng::SceneRuntime* runtime = GetRuntime();
    if (!runtime) return;
    SceneLoader::sceneAwaitingForLoad = runtime->ActiveScene().Name();
    runtime->LoadSceneAsync(SceneLoader::loadingScene);
}
