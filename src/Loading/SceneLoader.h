#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/ScriptType.h"

// Goes to a named scene through the loading scene: the name is handed over in
// sceneAwaitingForLoad and "LoadingScene" replaces the current scene as soon as it is read.
class SceneLoader : public eng::Script {
public:
    static constexpr std::string_view loadingScene = "LoadingScene";
    // The scene the loading scene is to load next: process-wide, none until the first
    // hand-over, never cleared.
    static std::optional<std::string> sceneAwaitingForLoad;

    std::string sceneToLoad;

    void LoadScene() { LoadScene(sceneToLoad); }
    void LoadScene(const std::string& scene);

    static void Describe(eng::ScriptType<SceneLoader>& t) { t.Field("sceneToLoad", &SceneLoader::sceneToLoad); }
};
