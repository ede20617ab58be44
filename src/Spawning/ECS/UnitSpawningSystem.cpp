/*
 * Runs the owner job over the entities with a pending command, then applies what it recorded.
 */
#include "Spawning/ECS/UnitSpawningSystem.h"

#include "Spawning/ECS/ChangeOwnerJob.h"
#include "Spawning/ECS/SetOwnerToChildsCommand.h"

void UnitSpawningSystem::OnCreate() {
    auto& em = GetEntityManager();
    childrensBuffer = eng::BufferLookup<eng::Child>(em);
    entitiesWithOwners = eng::ComponentLookup<OwnerComponent>(em);
    commandQuery = eng::QueryBuilder().WithAll<SetOwnerToChildsCommand>().Build(em);
}

void UnitSpawningSystem::OnUpdate() {
    auto& em = GetEntityManager();
    // Both lookups are refreshed before the job takes its copies.
    childrensBuffer.Update(em);
    entitiesWithOwners.Update(em);
    eng::EntityCommandBuffer ecb;
    ChangeOwnerJob job{childrensBuffer, entitiesWithOwners, ecb.AsParallelWriter()};
    eng::ScheduleParallel(job, commandQuery);
    // The recorded stamps and command removals reach the entities only here.
    ecb.Playback(em);
}
