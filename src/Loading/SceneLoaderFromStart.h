#pragma once
#include <string>

#include "ContinueLoadingScene.h"

// The first scene's loader: loads its own successor directly, with the loading routine, without
// passing through the loading scene.
class SceneLoaderFromStart : public ContinueLoadingScene {
public:
    std::string sceneToLoad;

    void Start() override { LoadScene(sceneToLoad); }

    static void Describe(eng::ScriptType<SceneLoaderFromStart>& t) {
        t.Field("sceneToLoad", &SceneLoaderFromStart::sceneToLoad);
    }
};
