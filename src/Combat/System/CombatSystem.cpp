#include "Combat/System/CombatSystem.h"

#include "Combat/RotationComponent.h"
#include "Combat/System/AttackEnemyJob.h"
#include "Combat/System/FindEnemyTargetJob.h"
#include "Combat/WeaponComponent.h"
#include "Spatial System/SpatialComponent.h"
#include "engine/physics/Physics.h"

void CombatSystem::OnCreate() {
    auto& em = GetEntityManager();
    AttackJobQuery = eng::QueryBuilder()
                         .WithAllRW<RotationComponent, WeaponComponent>()
                         .WithAll<eng::LocalToWorld, OwnerComponent>()
                         .WithNone<DeadTag>()
                         .Build(em);
    FindTargetQuery = eng::QueryBuilder()
                          .WithAllRW<WeaponComponent>()
                          .WithAll<eng::LocalToWorld, OwnerComponent>()
                          .WithNone<DeadTag>()
                          .Build(em);
    spatialQuery = eng::QueryBuilder().WithAll<SpatialComponent>().Build(em);
    entitiesWithPositions = eng::ComponentLookup<eng::LocalToWorld>(em);
    deadEntities = eng::ComponentLookup<DeadTag>(em);
    entitiesWithOwners = eng::ComponentLookup<OwnerComponent>(em);
    unitEntities = eng::ComponentLookup<UnitComponent>(em);
}

void CombatSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithPositions.Update(em);
    deadEntities.Update(em);
    entitiesWithOwners.Update(em);
    unitEntities.Update(em);

    SpatialComponent spatial = spatialQuery.HasSingleton() ? spatialQuery.GetSingleton<SpatialComponent>()
                                                           : SpatialComponent{};
    const eng::PhysicsWorld& physicsWorld = eng::GetPhysicsWorld(GetWorld());

    eng::EntityCommandBuffer ecb;
    AttackEnemyJob attack{Time().DeltaTime, entitiesWithPositions, deadEntities, entitiesWithOwners,
                          ecb.AsParallelWriter(), &physicsWorld};
    eng::ScheduleParallel(attack, AttackJobQuery);

    // Runs after firing has finished; the new targets are first fired on next frame. Blocked
    // weapons test their new lines against the same physics world firing used.
    FindEnemyTargetJob find{spatial, entitiesWithPositions, deadEntities, entitiesWithOwners, unitEntities,
                            &physicsWorld};
    eng::ScheduleParallel(find, FindTargetQuery);

    ecb.Playback(em);
}
