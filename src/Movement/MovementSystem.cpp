#include "Movement/MovementSystem.h"

#include "Combat/DeadTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Movement/MoveJob.h"
#include "Movement/StopDeadJob.h"
#include "engine/navigation/AgentBody.h"

void MovementSystem::OnCreate() {
    auto& em = GetEntityManager();
    NotDeadQuery = eng::QueryBuilder()
                       .WithAllRW<eng::AgentBody>()
                       .WithAll<TargetMovementComponent>()
                       .WithNone<DeadTag>()
                       .Build(em);
    DeadQuery = eng::QueryBuilder().WithAllRW<eng::AgentBody>().WithAll<TargetMovementComponent, DeadTag>().Build(em);
}

void MovementSystem::OnUpdate() {
    MoveJob move;
    eng::ScheduleParallel(move, NotDeadQuery);
    StopDeadJob stopDead;
    eng::ScheduleParallel(stopDead, DeadQuery);
}
