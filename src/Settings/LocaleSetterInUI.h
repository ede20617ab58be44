#pragma once
#include "engine/scene/ScriptType.h"

class LocaleSetter;

// The previous and next buttons of the language setting.
class LocaleSetterInUI : public eng::Script {
public:
    LocaleSetter* localeSetter = nullptr;

    void PreviosLocale();
    void NextLocale();

    static void Inject(eng::InjectionType<LocaleSetterInUI>& t);
};
