#include "Death/DeathSystem.h"

#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Death/DieJob.h"
#include "engine/ecs/ChunkJob.h"

namespace {
// Nearly every unit lives through the frame: a tight look down each chunk's health column hands
// only those at zero or below to DieJob, each with its place in the query as its sort key, as the
// per-unit schedule gave it. DieJob still makes the test itself.
struct FindTheDyingJob {
    DieJob* die;

    void Execute(eng::Chunk& chunk, int first, int begin, int end) const {
        const auto* healths = eng::ChunkColumn<const HealthComponent>(chunk);
        const eng::Entity* entities = chunk.Entities();
        for (int i = begin; i < end; ++i)
            if (healths[i].currentHealth <= 0) die->Execute(entities[i], eng::SortKey{first + i}, healths[i]);
    }
};
}  // namespace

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
    FindTheDyingJob find{&job};
    eng::ScheduleParallelChunks(find, NotDeadQuery);
    ecb.Playback(em);
}
