#include "Shells/ShellSystem.h"

#include "Shells/DestroyShellsJob.h"
#include "Shells/MoveShellsJob.h"
#include "Shells/ShellComponent.h"
#include "engine/transforms/TransformComponents.h"

void ShellSystem::OnCreate() {
    auto& em = GetEntityManager();
    moveQuery = eng::QueryBuilder().WithAllRW<eng::LocalTransform>().WithAll<ShellComponent>().Build(em);
    destroyQuery = eng::QueryBuilder().WithAllRW<ShellComponent>().Build(em);
}

void ShellSystem::OnUpdate() {
    eng::EntityCommandBuffer ecb;
    const float deltaTime = Time().DeltaTime;
    MoveShellsJob move{deltaTime};
    eng::ScheduleParallel(move, moveQuery);
    DestroyShellsJob destroy{deltaTime, ecb.AsParallelWriter()};
    eng::ScheduleParallel(destroy, destroyQuery);
    ecb.Playback(GetEntityManager());
}
