/*
 * From the battle's start a coroutine keeps counting both sides and announces each pair through
 * UnitsCountChanged. The battle's result and the count labels both hang on that event.
 */
#include "Gameplay/Victory/UnitsCountHandler.h"

#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "Combat/UnitComponent.h"
#include "Gameplay/LevelRules.h"
#include "Gameplay/States/GameStatesMachine.h"
#include "engine/ecs/Ecs.h"

void UnitsCountHandler::Inject(eng::InjectionType<UnitsCountHandler>& t) {
    t.Field("levelRules", &UnitsCountHandler::levelRules);
    t.Field("gameStatesMachine", &UnitsCountHandler::gameStatesMachine);
}

void UnitsCountHandler::BattleStarted() { StartCoroutine(CheckRoutine()); }

eng::Routine UnitsCountHandler::CheckRoutine() {
    while (true) {
        // Counting comes before the wait, so the first pair does not have to wait out an interval.
        CheckCounts();
        co_await eng::WaitForSecondsRealtime{CountInterval};
    }
}

void UnitsCountHandler::CheckCounts() {
    // Without rules there are no sides to count: no event is raised and the stored counts keep
    // their values.
    if (!levelRules) return;
    playingAsCount = GetSideCount(levelRules->playingAs);
    playingAgainstCount = GetSideCount(levelRules->playingAgainst);
    // Both counts are stored before the event, so a listener that calls the getters sees the same
    // pair it was passed.
    UnitsCountChanged.Invoke(playingAsCount, playingAgainstCount);
}

int UnitsCountHandler::GetSideCount(CountryOwner side) const {
    eng::World* world = eng::World::DefaultGameObjectInjectionWorld;
    if (!world) return 0;
    eng::EntityQuery living =
        eng::QueryBuilder().WithAll<UnitComponent, OwnerComponent>().WithNone<DeadTag>().Build(world->GetEntityManager());
    int count = 0;
    // The query selects by component only, so each call goes through the living units of every
    // owner and compares the side here.
    for (const OwnerComponent& owner : living.ToComponentDataArray<OwnerComponent>())
        if (owner.owner == side) ++count;
    return count;
}

void UnitsCountHandler::OnEnable() {
    if (gameStatesMachine) gameStatesMachine->BattleStarted += {this, &UnitsCountHandler::BattleStarted};
}

void UnitsCountHandler::OnDisable() {
    if (gameStatesMachine) gameStatesMachine->BattleStarted -= {this, &UnitsCountHandler::BattleStarted};
}
