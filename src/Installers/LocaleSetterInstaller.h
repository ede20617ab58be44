#pragma once
#include "Settings/LocaleSetter.h"
#include "engine/di/Installer.h"
#include "engine/scene/ScriptType.h"

// Makes the scene's LocaleSetter available for injection (the language buttons ask for it).
class LocaleSetterInstaller : public eng::Installer {
public:
    LocaleSetter* localeSetter = nullptr;

    void InstallBindings() override;

    static void Describe(eng::ScriptType<LocaleSetterInstaller>& t) {
        t.Field("localeSetter", &LocaleSetterInstaller::localeSetter);
    }
};
