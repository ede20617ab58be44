#include "Movement/MovementTargetSetterSystem.h"

#include "Combat/SelftCheckForMovementTag.h"
#include "Combat/TargetMovementComponent.h"
#include "Movement/MultiWeaponCheckForMovementNecessityJob.h"
#include "Movement/SelfCheckForMovementNecessityJob.h"
#include "Movement/SetMovementTargetJob.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/physics/Physics.h"

void MovementTargetSetterSystem::OnCreate() {
    auto& em = GetEntityManager();
    NotDeadQuery = eng::QueryBuilder()
                       .WithAllRW<TargetMovementComponent>()
                       .WithAll<eng::LocalToWorld, OwnerComponent>()
                       .WithNone<DeadTag>()
                       .Build(em);
    SelfCheckQuery = eng::QueryBuilder()
                         .WithAllRW<TargetMovementComponent>()
                         .WithAll<eng::LocalToWorld, WeaponComponent, SelftCheckForMovementTag>()
                         .WithNone<DeadTag>()
                         .Build(em);
    MultiCheckQuery = eng::QueryBuilder()
                          .WithAllRW<TargetMovementComponent>()
                          .WithAll<eng::LocalToWorld>()
                          .WithNone<DeadTag, SelftCheckForMovementTag>()
                          .Build(em);
    entitiesWithPositions = eng::ComponentLookup<eng::LocalToWorld>(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
    entitiesWithOwners = eng::ComponentLookup<OwnerComponent>(em);
    entitiesThatCanAttack = eng::ComponentLookup<WeaponComponent>(em);
    childrenBuffer = eng::BufferLookup<eng::Child>(em);
    agents = eng::ComponentLookup<eng::AgentBody>(em);
    spatialQuery = eng::QueryBuilder().WithAll<SpatialComponent>().Build(em);
}

void MovementTargetSetterSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithPositions.Update(em);
    deadEntities.Update(em);
    entitiesWithOwners.Update(em);
    entitiesThatCanAttack.Update(em);
    childrenBuffer.Update(em);

    SpatialComponent spatial = spatialQuery.HasSingleton() ? spatialQuery.GetSingleton<SpatialComponent>()
                                                           : SpatialComponent{};
    const eng::PhysicsWorld& physicsWorld = eng::GetPhysicsWorld(GetWorld());

    agents.Update(em);
    SelfCheckForMovementNecessityJob selfCheck{entitiesWithPositions, deadEntities, &physicsWorld, entitiesThatCanAttack,
                                               agents};
    eng::ScheduleParallel(selfCheck, SelfCheckQuery);

    MultiWeaponCheckForMovementNecessityJob multiCheck{childrenBuffer, entitiesWithPositions, deadEntities,
                                                       entitiesThatCanAttack, &physicsWorld};
    eng::ScheduleParallel(multiCheck, MultiCheckQuery);

    // Both checks have finished: the target job sees this frame's decisions.
    candidates.Build(spatial, entitiesWithPositions, deadEntities, entitiesWithOwners);
    SetMovementTargetJob setTarget{spatial, entitiesWithPositions, deadEntities, entitiesWithOwners, &candidates};
    eng::ScheduleParallel(setTarget, NotDeadQuery);
}
