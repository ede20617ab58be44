/*
 * Checks every announced pair of unit counts and raises Defeated or Victory when a side has none
 * left. The status works as a latch: both result methods return unless it is still Playing, so the
 * counts that keep arriving afterwards raise nothing more.
 */
#include "Gameplay/Victory/GameStatusHandler.h"

#include "Gameplay/Victory/UnitsCountHandler.h"

void GameStatusHandler::Inject(eng::InjectionType<GameStatusHandler>& t) {
    t.Field("unitsCounter", &GameStatusHandler::unitsCounter);
}

void GameStatusHandler::UnitsCountChanged(int side1, int side2) {
    // Counts of 3 and 0 give a victory, while 3 and 2 leave the status alone.
    if (side1 <= 0)
        UserDefeated();
    else if (side2 <= 0)
        UserVictory();
}

void GameStatusHandler::UserDefeated() {
    if (status_ != GameStatus::Playing) return;
    // Set before the event, so a listener that counts again cannot raise a second result.
    status_ = GameStatus::Defeated;
    Defeated.Invoke();
}

void GameStatusHandler::UserVictory() {
    if (status_ != GameStatus::Playing) return;
    status_ = GameStatus::Victory;
    Victory.Invoke();
}

void GameStatusHandler::OnEnable() {
    if (unitsCounter) unitsCounter->UnitsCountChanged += {this, &GameStatusHandler::UnitsCountChanged};
}

void GameStatusHandler::OnDisable() {
    if (unitsCounter) unitsCounter->UnitsCountChanged -= {this, &GameStatusHandler::UnitsCountChanged};
}
