#pragma once
#include "Gameplay/Victory/GameStatus.h"
#include "engine/core/Event.h"
#include "engine/scene/ScriptType.h"

class UnitsCountHandler;

// Turns the side counts into the battle's result, once: the player's side at zero is tested
// first, so both sides wiped out together is a defeat.
class GameStatusHandler : public eng::Script {
public:
    eng::Event<> Defeated;
    eng::Event<> Victory;
    UnitsCountHandler* unitsCounter = nullptr;

    GameStatus status() const { return status_; }
    void SetStatus(GameStatus status) { status_ = status; }

    void UnitsCountChanged(int side1, int side2);
    void UserDefeated();
    void UserVictory();

    void OnEnable() override;
    void OnDisable() override;

    static void Inject(eng::InjectionType<GameStatusHandler>& t);

private:
    GameStatus status_ = GameStatus::Playing;
};
