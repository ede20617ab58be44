/*
 * Binds the scene's LevelRules for injection, with the base class doing the work.
 */
#pragma once
#include "Gameplay/LevelRules.h"
#include "Installers/Abstraction/BasicSingletonInstaller.h"

class LevelRulesInstaller : public BasicSingletonInstaller<LevelRules> {
public:
    static void Describe(eng::ScriptType<LevelRulesInstaller>& t) {
        t.Base<BasicSingletonInstaller<LevelRules>>();
    }
};
