/*
 * Turns each announced amount into text for the money label. Enabling only subscribes and writes
 * nothing itself; the starting amount arrives with the announcement MoneyHandler makes in Start.
 */
#include "Gameplay/UI/MoneyDisplayer.h"

#include <string>

#include "Gameplay/MoneyHandler.h"

void MoneyDisplayer::OnEnable() {
    if (handler) handler->moneyValueChanged += {this, &MoneyDisplayer::UpdateText};
}

void MoneyDisplayer::OnDisable() {
    if (handler) handler->moneyValueChanged -= {this, &MoneyDisplayer::UpdateText};
}

void MoneyDisplayer::UpdateText(int money) {
    if (moneyText) moneyText->SetDynamicValue(std::to_string(money));
}

void MoneyDisplayer::Inject(eng::InjectionType<MoneyDisplayer>& t) {
    t.Field("handler", &MoneyDisplayer::handler);
}
