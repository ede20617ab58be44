/*
 * Binds the scene's GameStatusHandler for injection; Describe passes on to the base, which
 * describes `instance`.
 */
#pragma once
#include "Gameplay/Victory/GameStatusHandler.h"
#include "Installers/Abstraction/BasicSingletonInstaller.h"

class GameStatusHandlerInstaller : public BasicSingletonInstaller<GameStatusHandler> {
public:
    static void Describe(eng::ScriptType<GameStatusHandlerInstaller>& t) {
        t.Base<BasicSingletonInstaller<GameStatusHandler>>();
    }
};
