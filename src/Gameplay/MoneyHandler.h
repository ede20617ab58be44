#pragma once
#include <cstdint>

#include "engine/core/Event.h"
#include "engine/scene/ScriptType.h"

class LevelRules;
class SpawningController;

// The player's money in preparation. A normal level's budget pays for placements and gets
// refunds for removals; a sandbox's counter goes the other way, up with every placement and down
// with every removal. No bounds: the purchase test belongs to the spawner.
class MoneyHandler : public eng::Script {
public:
    LevelRules* levelRules = nullptr;
    SpawningController* spawningController = nullptr;
    // The new amount, after every change and once at start.
    eng::Event<int> moneyValueChanged;

    int32_t money() const { return _money; }
    // Announces the amount only when it changes.
    void SetMoney(int32_t value);

    void AddMoney(int32_t value);
    void RemoveMoney(int32_t value);
    // A removed unit: refunded in a normal level, taken off the counter in a sandbox.
    void UnitDespawned(int unitPrice);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    static void Describe(eng::ScriptType<MoneyHandler>& t) { t.Field("_money", &MoneyHandler::_money); }
    static void Inject(eng::InjectionType<MoneyHandler>& t);

private:
    int32_t _money = 0;  // the scene's value is the level's starting amount
};
