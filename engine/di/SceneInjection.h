#pragma once
// Gives every scene that a SceneRuntime starts a container of its own, for as long as the scene
// runs: when the scene starts, before any of its creation or enable callbacks, its installers
// bind their objects, then every script of the scene (inactive ones included) is injected, in
// hierarchy order, each script's fields before its injected initializers.
//
//   eng::SceneRuntime runtime(settings);
//   eng::SceneInjection injection(runtime);  // before the first scene starts; dies before the runtime
#include <memory>
#include <unordered_map>

#include "engine/core/Event.h"
#include "engine/di/Container.h"

namespace eng {

class Scene;
class SceneRuntime;

class SceneInjection {
public:
    explicit SceneInjection(SceneRuntime& runtime);
    ~SceneInjection();
    SceneInjection(const SceneInjection&) = delete;
    SceneInjection& operator=(const SceneInjection&) = delete;

    // The container of a running scene; null for any other.
    Container* ContainerOf(const Scene& scene) const;

    // What happens as a scene starts: its installers, then the injection of all its scripts.
    static void InstallAndInject(Scene& scene, Container& container);

private:
    void Starting(Scene& scene);
    void Ended(Scene& scene);

    SceneRuntime& runtime_;
    EventToken starting_;
    EventToken ended_;
    std::unordered_map<const Scene*, std::unique_ptr<Container>> containers_;
};

}  // namespace eng
