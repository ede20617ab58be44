#pragma once
#include "UI/DynamicLocalizedString.h"
#include "engine/scene/ScriptType.h"

class MoneyHandler;

// Shows the player's money in the money label's pattern, at every change while enabled.
class MoneyDisplayer : public eng::Script {
public:
    MoneyHandler* handler = nullptr;
    DynamicLocalizedString* moneyText = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void UpdateText(int money);

    static void Describe(eng::ScriptType<MoneyDisplayer>& t) { t.Field("moneyText", &MoneyDisplayer::moneyText); }
    static void Inject(eng::InjectionType<MoneyDisplayer>& t);
};
