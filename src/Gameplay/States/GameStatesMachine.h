#pragma once
#include <map>
#include <memory>
#include <typeindex>

#include "Gameplay/States/BaseState.h"
#include "engine/core/Event.h"
#include "engine/scene/ScriptType.h"

class GameStatusHandler;
class SpawningController;

// Owns the three game states of a battle scene, switches between them and starts the battle.
class GameStatesMachine : public eng::Script {
public:
    // Raised at the end of every StartBattle.
    eng::Event<> BattleStarted;
    SpawningController* spawningController = nullptr;
    GameStatusHandler* victoryHandler = nullptr;

    GameStatesMachine() = default;
    // A copy makes its own states when it starts.
    GameStatesMachine(const GameStatesMachine& other)
        : eng::Script(other),
          spawningController(other.spawningController),
          victoryHandler(other.victoryHandler) {}

    // Playing state, no more placing or removing, spawn zones gone, then BattleStarted. It does
    // not test the current state: a second call starts again.
    void StartBattle();
    // Also the handler of defeat and victory.
    void Pause();
    // Back to a state of the class the state before the last change had; nothing before the
    // first change has happened.
    void Unpause();
    void ChangeState(BaseState* state);
    void InitStates();

    BaseState* CurrentState() const { return currentState; }
    BaseState* PreviousState() const { return previosState; }
    template <class T>
    T* State() const {
        auto it = states.find(std::type_index(typeid(T)));
        return it == states.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override { InitStates(); }

    static void Inject(eng::InjectionType<GameStatesMachine>& t);

private:
    std::map<std::type_index, std::unique_ptr<BaseState>> states;
    BaseState* previosState = nullptr;
    BaseState* currentState = nullptr;
};
