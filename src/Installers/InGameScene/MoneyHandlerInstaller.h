/*
 * Binds the scene's MoneyHandler for injection through the `instance` field inherited from the
 * base.
 */
#pragma once
#include "Gameplay/MoneyHandler.h"
#include "Installers/Abstraction/BasicSingletonInstaller.h"

class MoneyHandlerInstaller : public BasicSingletonInstaller<MoneyHandler> {
public:
    static void Describe(eng::ScriptType<MoneyHandlerInstaller>& t) {
        t.Base<BasicSingletonInstaller<MoneyHandler>>();
    }
};
