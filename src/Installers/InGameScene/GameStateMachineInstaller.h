/*
 * Binds the scene's GameStatesMachine for injection; the field and the binding come from the base
 * class.
 */
#pragma once
#include "Gameplay/States/GameStatesMachine.h"
#include "Installers/Abstraction/BasicSingletonInstaller.h"

class GameStateMachineInstaller : public BasicSingletonInstaller<GameStatesMachine> {
public:
    static void Describe(eng::ScriptType<GameStateMachineInstaller>& t) {
        t.Base<BasicSingletonInstaller<GameStatesMachine>>();
    }
};
