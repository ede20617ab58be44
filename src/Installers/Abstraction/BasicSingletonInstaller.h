#pragma once
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/scene/ScriptType.h"

// Binds one object of the scene, set in `instance`, as the scene's single T: that very object,
// bound when the container starts. The game-flow installers only fix T.
template <class T>
class BasicSingletonInstaller : public eng::Installer {
public:
    T* instance = nullptr;

    void InstallBindings() override { GetContainer().template BindInstance<T>(instance); }

    static void Describe(eng::ScriptType<BasicSingletonInstaller<T>>& t) {
        t.Field("instance", &BasicSingletonInstaller<T>::instance);
    }

protected:
    BasicSingletonInstaller() = default;
    BasicSingletonInstaller(const BasicSingletonInstaller& other) : eng::Installer(other), instance(other.instance) {}
};
