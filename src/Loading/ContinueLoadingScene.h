#pragma once
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/scene/ScriptType.h"

// The loading scene's routine: loads the scene handed over in SceneLoader::sceneAwaitingForLoad
// in the background, reporting the progress once per frame, and lets it replace the loading
// scene as soon as it is ready. Every report is below 0.9: a load held back stops there.
class ContinueLoadingScene : public eng::Script {
public:
    // The load's progress, 0 to 1, in each frame until the scene is ready.
    eng::Event<float> LoadingProgress;

    void Start() override;

protected:
    void LoadScene(const std::string& scene);
    eng::Routine LoadSceneRoutine(std::string scene);
};
