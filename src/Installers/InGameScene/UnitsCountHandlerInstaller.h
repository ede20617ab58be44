/*
 * Binds the scene's UnitsCountHandler for injection, using the base class's field and its
 * InstallBindings.
 */
#pragma once
#include "Gameplay/Victory/UnitsCountHandler.h"
#include "Installers/Abstraction/BasicSingletonInstaller.h"

class UnitsCountHandlerInstaller : public BasicSingletonInstaller<UnitsCountHandler> {
public:
    static void Describe(eng::ScriptType<UnitsCountHandlerInstaller>& t) {
        t.Base<BasicSingletonInstaller<UnitsCountHandler>>();
    }
};
