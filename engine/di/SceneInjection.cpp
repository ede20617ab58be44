/*
 * Ties a container's lifetime to a scene's run through the runtime's start and end events. The
 * start handler creates the container, fills it from the installers and injects the scripts; the
 * end handler destroys it.
 */
#include "engine/di/SceneInjection.h"

#include "engine/di/Installer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"

namespace eng {

SceneInjection::SceneInjection(SceneRuntime& runtime) : runtime_(runtime) {
    starting_ = runtime_.sceneStarting.Subscribe([this](Scene& scene) { Starting(scene); });
    ended_ = runtime_.sceneEnded.Subscribe([this](Scene& scene) { Ended(scene); });
}

// The handlers capture this, so they must be gone before the object is; the runtime has to be
// alive still.
SceneInjection::~SceneInjection() {
    runtime_.sceneStarting.Unsubscribe(starting_);
    runtime_.sceneEnded.Unsubscribe(ended_);
}

Container* SceneInjection::ContainerOf(const Scene& scene) const {
    auto it = containers_.find(&scene);
    return it == containers_.end() ? nullptr : it->second.get();
}

void SceneInjection::InstallAndInject(Scene& scene, Container& container) {
    for (Installer* installer : scene.FindObjectsOfType<Installer>()) container.Install(*installer);
    container.InjectScene(scene);
}

void SceneInjection::Starting(Scene& scene) {
    auto container = std::make_unique<Container>();
    Container& c = *container;
    // Stored before the installers run, so ContainerOf already finds it from inside
    // InstallBindings. The reference c stays valid because the move transfers only the pointer.
    containers_[&scene] = std::move(container);
    InstallAndInject(scene, c);
}

void SceneInjection::Ended(Scene& scene) { containers_.erase(&scene); }

}  // namespace eng
