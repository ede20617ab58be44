/*
 * Builds one object per state class, keyed by its type, and moves between them through
 * ChangeState, which remembers the state it left. InitStates has to run first: until the map is
 * filled State returns null and ChangeState does nothing. The start of the battle, its result and
 * unpausing all take this same path.
 */
#include "Gameplay/States/GameStatesMachine.h"

#include <vector>

#include "Gameplay/BattleEffectBudget.h"
#include "Gameplay/States/PausedState.h"
#include "Gameplay/States/PlayingState.h"
#include "Gameplay/States/PreparationState.h"
#include "Gameplay/Victory/GameStatusHandler.h"
#include "Spawning/ECS/SpawnZoneComponent.h"
#include "Spawning/Scripts/SpawningController.h"
#include "engine/ecs/Ecs.h"

void GameStatesMachine::Inject(eng::InjectionType<GameStatesMachine>& t) {
    t.Field("spawningController", &GameStatesMachine::spawningController);
    t.Field("victoryHandler", &GameStatesMachine::victoryHandler);
}

void GameStatesMachine::InitStates() {
    states[typeid(PreparationState)] = std::make_unique<PreparationState>();
    states[typeid(PlayingState)] = std::make_unique<PlayingState>();
    states[typeid(PausedState)] = std::make_unique<PausedState>();
    // On the first run there is no current state to leave, so the previous one stays null and
    // Unpause does nothing until another change.
    ChangeState(State<PreparationState>());
}

void GameStatesMachine::ChangeState(BaseState* state) {
    // Only before the states exist is there nothing to change to.
    if (!state) return;
    if (currentState) currentState->ExitState();
    // No same-state test: re-entering a state makes it its own previous one.
    previosState = currentState;
    currentState = state;
    state->EnterState();
}

void GameStatesMachine::StartBattle() {
    ChangeState(State<PlayingState>());
    if (spawningController) spawningController->SetEnabled(false);
    if (eng::World* world = eng::World::DefaultGameObjectInjectionWorld) {
        eng::EntityManager& em = world->GetEntityManager();
        for (eng::Entity e : em.GetAllEntities())
            if (em.HasComponent<SpawnZoneComponent>(e)) em.DestroyEntity(e);
        // Storage is sized from the weapons and units that exist at this moment, so it comes after
        // placing has been switched off.
        BattleEffectBudget::Reserve(em);
    }
    // Listeners run last and find the playing state already entered.
    BattleStarted.Invoke();
}

void GameStatesMachine::Pause() { ChangeState(State<PausedState>()); }

void GameStatesMachine::Unpause() {
    if (!previosState) return;
    // typeid of the dereferenced pointer gives the object's real class, which is the map's key.
    // After playing and then a pause, this finds the playing state, and the paused one becomes the
    // previous.
    auto it = states.find(std::type_index(typeid(*previosState)));
    if (it != states.end()) ChangeState(it->second.get());
}

void GameStatesMachine::OnEnable() {
    if (!victoryHandler) return;
    victoryHandler->Defeated += {this, &GameStatesMachine::Pause};
    victoryHandler->Victory += {this, &GameStatesMachine::Pause};
}

void GameStatesMachine::OnDisable() {
    if (!victoryHandler) return;
    victoryHandler->Defeated -= {this, &GameStatesMachine::Pause};
    victoryHandler->Victory -= {this, &GameStatesMachine::Pause};
}
