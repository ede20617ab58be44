/*
 * Binds the scene's UnitsSpawner for injection; the inherited `instance` says which object.
 */
#pragma once
#include "Spawning/Scripts/UnitsSpawner.h"
#include "Installers/Abstraction/BasicSingletonInstaller.h"

class UnitsSpawnerInstaller : public BasicSingletonInstaller<UnitsSpawner> {
public:
    static void Describe(eng::ScriptType<UnitsSpawnerInstaller>& t) {
        t.Base<BasicSingletonInstaller<UnitsSpawner>>();
    }
};
