/*
 * Stores the requested scene's name first, then has the runtime load the loading scene.
 */
#include "SceneLoader.h"

#include "engine/scene/SceneRuntime.h"

std::optional<std::string> SceneLoader::sceneAwaitingForLoad;

void SceneLoader::LoadScene(const std::string& scene) {
    sceneAwaitingForLoad = scene;
    if (eng::SceneRuntime* runtime = GetRuntime()) runtime->LoadSceneAsync(loadingScene);
}
