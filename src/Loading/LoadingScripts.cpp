/*
 * Makes the loading scripts usable from scene data. Each type is registered by name in the
 * caller's registry, then four operations, one each on four of those types, are bound by name in
 * the default binding registry, whichever registry was passed in.
 */
#include "LoadingScripts.h"

#include "AppQuiter.h"
#include "ContinueLoadingScene.h"
#include "LoadingUiSetter.h"
#include "SceneLoader.h"
#include "SceneLoaderFromStart.h"
#include "SelfSceneLoader.h"
#include "TimeScaleSetter.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/ui/BindingRegistry.h"

void RegisterLoadingScripts(eng::ScriptRegistry& registry) {
    registry.Register<SceneLoader>("SceneLoader");
    registry.Register<SelfSceneLoader>("SelfSceneLoader");
    registry.Register<ContinueLoadingScene>("ContinueLoadingScene");
    registry.Register<SceneLoaderFromStart>("SceneLoaderFromStart");
    registry.Register<LoadingUiSetter>("LoadingUiSetter");
    registry.Register<TimeScaleSetter>("TimeScaleSetter");
    registry.Register<AppQuiter>("AppQuiter");

    eng::BindingRegistry& bindings = eng::BindingRegistry::Default();
    // LoadScene is overloaded, so the cast picks the version without arguments, which goes to the
    // script's own sceneToLoad.
    bindings.For<SceneLoader>().Method("LoadScene", static_cast<void (SceneLoader::*)()>(&SceneLoader::LoadScene));
    bindings.For<SelfSceneLoader>().Method("Restart", &SelfSceneLoader::Restart);
    bindings.For<TimeScaleSetter>().Method("SetTimeScale", &TimeScaleSetter::SetTimeScale);
    bindings.For<AppQuiter>().Method("Quit", &AppQuiter::Quit);
}
