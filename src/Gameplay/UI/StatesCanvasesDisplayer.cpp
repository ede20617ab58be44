/*
 * Waits for the state machine's BattleStarted, then hides one list of canvases and shows another.
 * Either list may be empty, and null entries are skipped.
 */
#include "Gameplay/UI/StatesCanvasesDisplayer.h"

#include "Gameplay/States/GameStatesMachine.h"
#include "engine/scene/GameObject.h"

void StatesCanvasesDisplayer::OnEnable() {
    // StartBattle raises this event at its end, so the canvases change after the playing state has
    // been entered.
    if (machine) machine->BattleStarted += {this, &StatesCanvasesDisplayer::BattleStarted};
}

void StatesCanvasesDisplayer::OnDisable() {
    if (machine) machine->BattleStarted -= {this, &StatesCanvasesDisplayer::BattleStarted};
}

void StatesCanvasesDisplayer::BattleStarted() {
    // Hidden first, then shown: a canvas in both lists ends up shown.
    for (eng::Canvas* canvas : preparationStateCanvases)
        if (canvas) canvas->GetGameObject().SetActive(false);
    for (eng::Canvas* canvas : playingStateCanvases)
        if (canvas) canvas->GetGameObject().SetActive(true);
}

void StatesCanvasesDisplayer::Inject(eng::InjectionType<StatesCanvasesDisplayer>& t) {
    t.Field("machine", &StatesCanvasesDisplayer::machine);
}
