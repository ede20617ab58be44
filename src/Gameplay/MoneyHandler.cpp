/*
 * Keeps one running amount and raises moneyValueChanged when it is altered, so displays follow the
 * event instead of polling. Removed units reach it through the spawning controller's event, to
 * which it is subscribed between OnEnable and OnDisable.
 */
#include "Gameplay/MoneyHandler.h"

#include "Gameplay/LevelRules.h"
#include "Spawning/Scripts/SpawningController.h"

namespace {
// Two's-complement wrap instead of undefined overflow, at amounts no level comes near.
int32_t Wrapped(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
}  // namespace

void MoneyHandler::Inject(eng::InjectionType<MoneyHandler>& t) {
    t.Field("levelRules", &MoneyHandler::levelRules);
    t.Field("spawningController", &MoneyHandler::spawningController);
}

void MoneyHandler::SetMoney(int32_t value) {
    if (value == _money) return;
    _money = value;
    moneyValueChanged.Invoke(_money);
}

void MoneyHandler::AddMoney(int32_t value) {
    if (value == 0) return;
    // The sum is formed in 64 bits, so it cannot overflow before Wrapped cuts it to 32: 2147483647
    // plus 1 becomes -2147483648.
    _money = Wrapped(int64_t(_money) + value);
    moneyValueChanged.Invoke(_money);
}

void MoneyHandler::RemoveMoney(int32_t value) {
    if (value == 0) return;
    _money = Wrapped(int64_t(_money) - value);
    moneyValueChanged.Invoke(_money);
}

void MoneyHandler::UnitDespawned(int unitPrice) {
    // Without levelRules the price is refunded, as in a normal level.
    if (levelRules && levelRules->sandbox)
        RemoveMoney(unitPrice);
    else
        AddMoney(unitPrice);
}

void MoneyHandler::OnEnable() {
    if (spawningController) spawningController->unitDespawned += {this, &MoneyHandler::UnitDespawned};
}

void MoneyHandler::OnDisable() {
    if (spawningController) spawningController->unitDespawned -= {this, &MoneyHandler::UnitDespawned};
}

void MoneyHandler::Start() {
    // Displays subscribed when they were enabled; this gives them the starting amount.
    moneyValueChanged.Invoke(_money);
}
