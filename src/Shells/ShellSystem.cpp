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
    const float deltaTime = Time().DeltaTime;
    MoveShellsJob move{deltaTime};
    eng::ScheduleParallel(move, moveQuery);

    expired.resize(size_t(destroyQuery.CalculateEntityCount()));
    DestroyShellsJob destroy{deltaTime, expired.data()};
    eng::ScheduleParallel(destroy, destroyQuery);
    // In query order, all in one call: the order a command buffer would have played them back in.
    doomed.clear();
    for (eng::Entity e : expired)
        if (!e.IsNull()) doomed.push_back(e);
    if (!doomed.empty()) GetEntityManager().DestroyEntity(std::span<const eng::Entity>(doomed));
}
