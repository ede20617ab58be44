#include "ContinueLoadingScene.h"

#include "SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoadOperation.h"
#include "engine/scene/SceneRuntime.h"

void ContinueLoadingScene::Start() {
    if (!SceneLoader::sceneAwaitingForLoad) {
        // Entered without a hand-over (started on its own): nothing to load, and it says so.
        eng::Log::Error("LoadingScene: no scene was handed over to load");
        return;
    }
    LoadScene(*SceneLoader::sceneAwaitingForLoad);
}

void ContinueLoadingScene::LoadScene(const std::string& scene) { StartCoroutine(LoadSceneRoutine(scene)); }

eng::Routine ContinueLoadingScene::LoadSceneRoutine(std::string scene) {
    eng::SceneRuntime* runtime = GetRuntime();
    // A name that is no scene is refused by the runtime (with an error line): nothing loads.
    std::shared_ptr<eng::SceneLoadOperation> load = runtime ? runtime->LoadSceneAsync(scene) : nullptr;
    if (!load) co_return;
    load->allowSceneActivation = false;
    while (true) {
        if (load->isDone() || load->progress() >= 0.9f) {
            load->allowSceneActivation = true;
            co_return;
        }
        if (LoadingProgress.ListenerCount() > 0) LoadingProgress.Invoke(load->progress());
        co_await eng::NextFrame{};
    }
}
