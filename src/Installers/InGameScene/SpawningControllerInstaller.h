/*
 * Binds the scene's SpawningController for injection; this class only fixes the type the base
 * works with.
 */
#pragma once
#include "Spawning/Scripts/SpawningController.h"
#include "Installers/Abstraction/BasicSingletonInstaller.h"

class SpawningControllerInstaller : public BasicSingletonInstaller<SpawningController> {
public:
    static void Describe(eng::ScriptType<SpawningControllerInstaller>& t) {
        t.Base<BasicSingletonInstaller<SpawningController>>();
    }
};
