#include "Death/DeathSystem.h"

#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Death/DieJob.h"

void DeathSystem::OnCreate() {
    auto& em = GetEntityManager();
    NotDeadQuery = eng::QueryBuilder().WithAll<HealthComponent>().WithNone<DeadTag>().Build(em);
    entitiesWithColliders = eng::ComponentLookup<eng::PhysicsCollider>(em);
    entitiesThatCanAttack = eng::ComponentLookup<WeaponComponent>(em);
    entitiesWithPositions = eng::ComponentLookup<eng::LocalTransform>(em);
    entitiesThatCanRotate = eng::ComponentLookup<RotationComponent>(em);
    unitEntities = eng::ComponentLookup<UnitComponent>(em);
    children = eng::BufferLookup<eng::Child>(em);
    entitiesWithDiedVfx = eng::BufferLookup<DeadVFXBufferComponent>(em);
    entitiesWithDiedAudio = eng::ComponentLookup<OnDeadAudioPlayComponent>(em);
    entitiesWithAgents = eng::ComponentLookup<eng::AgentShape>(em);
}

void DeathSystem::OnUpdate() {
    auto& em = GetEntityManager();
    entitiesWithColliders.Update(em);
    entitiesThatCanAttack.Update(em);
    entitiesWithPositions.Update(em);
    entitiesThatCanRotate.Update(em);
    unitEntities.Update(em);
    children.Update(em);
    entitiesWithDiedVfx.Update(em);
    entitiesWithDiedAudio.Update(em);
    entitiesWithAgents.Update(em);

    eng::EntityCommandBuffer ecb;
    DieJob job{ecb.AsParallelWriter(), entitiesWithColliders, entitiesThatCanAttack, entitiesWithPositions,
               entitiesThatCanRotate, unitEntities, children, entitiesWithDiedVfx, entitiesWithDiedAudio,
               entitiesWithAgents};
    eng::ScheduleParallel(job, NotDeadQuery);
    ecb.Playback(em);
}
